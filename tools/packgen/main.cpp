// packgen: builds the stand-in asset pack from the hand-written tables of assets/pack/.
//
//   packgen --input assets/pack --config assets/config.xml --output build/pack
//
// writes the movies, pictures, grid pictures and tones listed in INPUT/pack.json, the movie tables of
// INPUT/movies/ (with the catalogue clips they place, from the rows of --catalogue DIR), and the files that
// the configuration names (sounds, cutscene pictures, hand clips, extra screen assets) with the insects of
// the cutscenes, under OUTPUT (paths start with "assets/"); every movie written is read back through the
// runtime's parser.
#include <SDL.h>
#include <SDL_image.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "packgen/edition_config.h"
#include "packgen/generators.h"
#include "runtime/core/runtime.h"
#include "runtime/movie/asset_path.h"
#include "runtime/movie/movie_format.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json readJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw std::runtime_error(p.string() + ": " + e.what());
    }
}

// Checks a pack path and makes its folder.
fs::path target(const fs::path& out, const std::string& rel) {
    std::string err;
    if (!rt::checkAssetPath(rel, &err)) throw std::runtime_error(err);
    fs::path p = out / rel;
    fs::create_directories(p.parent_path());
    return p;
}

void verifyMovie(const fs::path& file, const std::string& rel) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string err;
    if (!rt::parseMovie(bytes, rel, &err)) throw std::runtime_error("generated movie does not load: " + err);
}

void run(const fs::path& input, const fs::path& config, const fs::path& catalogue, const fs::path& output) {
    const packgen::CatalogueRows rows =
        catalogue.empty() ? packgen::CatalogueRows() : packgen::readCatalogue(catalogue);
    json pack = readJson(input / "pack.json");
    packgen::EditionConfig cfg = packgen::readEditionConfig(config.string());
    json edition =
        pack.contains("edition") ? readJson(input / pack["edition"].get<std::string>()) : json::object();
    std::set<std::string> written;
    auto claim = [&](const std::string& rel) {
        if (!written.insert(rel).second) throw std::runtime_error(rel + " is generated twice");
    };
    for (const json& img : pack.value("images", json::array())) {
        std::string rel = img.at("file").get<std::string>();
        claim(rel);
        std::string ext = fs::path(rel).extension().string();
        if (ext != ".png" && ext != ".jpg") throw std::runtime_error(rel + ": images are .png or .jpg");
        std::vector<std::string> lines = img.value("lines", std::vector<std::string>());
        packgen::writeImage(
            target(output, rel).string(), img.at("width").get<int>(), img.at("height").get<int>(),
            packgen::parseColor(img.value("color", std::string("#808080"))), ext == ".jpg", lines);
    }
    // Grid pictures; "like" starts from an earlier one (its keys, then this entry's over them).
    std::map<std::string, json> grids;
    for (json grid : pack.value("grids", json::array())) {
        std::string rel = grid.at("file").get<std::string>();
        if (grid.contains("like")) {
            auto base = grids.find(grid["like"].get<std::string>());
            if (base == grids.end()) throw std::runtime_error(rel + ": \"like\" names no earlier grid");
            json merged = base->second;
            grid.erase("like");
            for (auto& [key, value] : grid.items()) merged[key] = value;
            grid = std::move(merged);
        }
        claim(rel);
        std::string ext = fs::path(rel).extension().string();
        if (ext != ".png" && ext != ".jpg") throw std::runtime_error(rel + ": images are .png or .jpg");
        try {
            packgen::writeGridPicture(target(output, rel).string(), grid, ext == ".jpg");
        } catch (const json::exception& e) {
            throw std::runtime_error(rel + ": " + e.what());
        }
        grids[rel] = grid;
    }
    for (const json& snd : pack.value("sounds", json::array())) {
        std::string rel = snd.at("file").get<std::string>();
        claim(rel);
        packgen::writeTone(target(output, rel).string(), snd.at("name").get<std::string>(),
                           snd.at("ms").get<int>());
    }
    // The movie tables: those pack.json lists, then every table in INPUT/movies/ (by name).
    std::vector<fs::path> tables;
    for (const json& m : pack.value("movies", json::array())) tables.push_back(input / m.get<std::string>());
    std::vector<fs::path> more;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(input / "movies", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") more.push_back(entry.path());
    std::sort(more.begin(), more.end());
    tables.insert(tables.end(), more.begin(), more.end());
    // Tables that name the same movie file make one movie together (their symbols and sounds in
    // table order; at most one of them names the root).
    std::vector<std::string> files;
    std::map<std::string, json> movies;
    std::map<std::string, std::string> sources;
    for (const fs::path& tablePath : tables) {
        json table;
        try {
            table = packgen::expandMovieTable(readJson(tablePath), cfg, edition);
        } catch (const json::exception& e) {
            throw std::runtime_error(tablePath.string() + ": " + e.what());
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(tablePath.string() + ": " + e.what());
        }
        std::string rel = table.at("file").get<std::string>();
        auto [it, fresh] = movies.try_emplace(rel, table);
        if (fresh) {
            files.push_back(rel);
            sources[rel] = tablePath.string();
            continue;
        }
        json& movie = it->second;
        sources[rel] += ", " + tablePath.string();
        if (table.contains("root")) {
            if (movie.contains("root") && movie["root"] != table["root"])
                throw std::runtime_error(sources[rel] + ": two roots for " + rel);
            movie["root"] = table["root"];
        }
        for (const char* list : {"symbols", "sounds", "clips"})
            for (const json& e : table.value(list, json::array())) movie[list].push_back(e);
    }
    for (const std::string& rel : files) {
        try {
            packgen::placeCatalogueClips(movies[rel], rows, cfg, edition);
        } catch (const std::exception& e) {
            throw std::runtime_error(sources[rel] + ": " + e.what());
        }
        claim(rel);
        fs::path file = target(output, rel);
        try {
            packgen::writeMovie(movies[rel], file.string());
        } catch (const std::exception& e) {
            throw std::runtime_error(sources[rel] + ": " + e.what());
        }
        verifyMovie(file, rel);
    }
    packgen::EditionOutput out{output, claim, verifyMovie};
    try {
        packgen::writeEdition(cfg, edition, out);
    } catch (const json::exception& e) {
        throw std::runtime_error("edition.json: " + std::string(e.what()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Builds the stand-in asset pack"};
    std::string input, output;
    app.add_option("--input", input, "folder of the hand-written tables (holds pack.json)")
        ->required()
        ->check(CLI::ExistingDirectory);
    std::string config;
    app.add_option("--config", config, "the edition's configuration document")
        ->required()
        ->check(CLI::ExistingFile);
    app.add_option("--output", output, "pack folder to write")->required();
    std::string catalogue;
    app.add_option("--catalogue", catalogue, "folder of the catalogue tables (*.clips)")
        ->check(CLI::ExistingDirectory);
    CLI11_PARSE(app, argc, argv);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    rt::Runtime runtime(1024, 768);  // display objects drawn into the pictures need one
    int rc = 0;
    try {
        run(input, config, catalogue, output);
    } catch (const std::exception& e) {
        std::cerr << "packgen: " << e.what() << "\n";
        rc = 1;
    }
    IMG_Quit();
    return rc;
}

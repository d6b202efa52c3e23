/*
 * Converts shared objects to file names and JSON text and back, and carries out the in-memory
 * operations that storage backends inherit. Values split into two maps: strings and signed 64-bit
 * integers go to the readable data, while everything else is kept as JSON text so that a load
 * followed by a save does not lose it. Nesting is measured before text reaches the JSON library,
 * both when decoding a file and when putting kept text back.
 */
#include <cstdint>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "runtime/core/trace.h"
#include "runtime/services/shared_object_base.h"
#include "runtime/services/storage.h"

namespace rt {

namespace {

bool plainByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Iterating as unsigned char keeps bytes from 0x80 up non-negative, so both table indexes stay
// within 0 to 15. For example '/' is 0x2F and becomes "%2F".
std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (plainByte(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Passing an earlier result as `h` continues that hash over another string. File names of long
// objects depend on these constants: changing one would make existing files unfindable.
std::uint64_t fnv1a(const std::string& s, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

nlohmann::json toJson(const StoredValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::get<std::int64_t>(v);
}

constexpr std::size_t MAX_STEM = 180;

// Whether no array or object of the JSON text nests deeper than `limit`, found without parsing, so
// that nothing deeper ever reaches the parser or the writer (both would recurse through it).
bool nestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped byte, so the quote in \" does not end the string and expose later
            // brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[1]]" passes and "[[[1]]]" stops at the third bracket. Bracket kinds
            // are not matched and unclosed ones pass; the parser rejects those.
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && --depth < 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string sharedObjectFileName(const std::string& name, const std::string& path) {
    // '@' never comes out of percentEncode, so one '@' separates name and path unambiguously and
    // "@@" marks a shortened stem.
    std::string stem = percentEncode(name) + "@" + percentEncode(path);
    if (stem.size() > MAX_STEM) {
        char hash[17];
        // The zero byte between name and path makes ("ab", "c") and ("a", "bc") hash different
        // input. Sixteen hex digits and the terminator fill the buffer.
        std::snprintf(hash, sizeof hash, "%016llx",
                      static_cast<unsigned long long>(fnv1a(path, fnv1a(name + std::string(1, '\0')))));
        // The cut may split a %XX group, which is harmless because the document holds the full
        // name and path. The longest result is 180 + 2 + 16 + 5 = 203 bytes.
        stem = stem.substr(0, MAX_STEM) + "@@" + hash;
    }
    return stem + ".json";
}

std::string encodeSharedObject(const std::string& name, const std::string& path, const SharedData& data,
                               const OpaqueValues& opaque) {
    nlohmann::json doc = nlohmann::json::object();
    doc["name"] = name;
    doc["path"] = path;
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [k, text] : opaque) {
        // Inside the document and "data": two levels less than a file may have.
        if (!nestingWithin(text, MAX_SHARED_OBJECT_DEPTH - 2)) continue;
        nlohmann::json v = nlohmann::json::parse(text, nullptr, false);
        if (!v.is_discarded()) values[k] = std::move(v);
    }
    // Runs after the opaque loop so that `data` overwrites a key present in both.
    for (const auto& [k, v] : data) values[k] = toJson(v);
    doc["data"] = std::move(values);
    // Compact: indentation would grow with the square of the nesting. Bytes that are not UTF-8 are
    // written as U+FFFD rather than failing the whole write.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<SharedDocument> decodeSharedObject(std::string_view text) {
    if (text.size() > MAX_SHARED_OBJECT_BYTES || !nestingWithin(text, MAX_SHARED_OBJECT_DEPTH))
        return std::nullopt;
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto name = doc.find("name");
    auto path = doc.find("path");
    auto data = doc.find("data");
    if (name == doc.end() || !name->is_string() || path == doc.end() || !path->is_string() ||
        data == doc.end() || !data->is_object())
        return std::nullopt;
    SharedDocument out;
    out.name = name->get<std::string>();
    out.path = path->get<std::string>();
    for (auto it = data->begin(); it != data->end(); ++it) {
        const auto& v = it.value();
        if (v.is_string()) {
            // The parser stores non-negative integers as unsigned, hence the separate range check
            // below: 9223372036854775807 is readable, 9223372036854775808 goes to `opaque`.
            out.data[it.key()] = v.get<std::string>();
        } else if (v.is_number_integer() && !v.is_number_unsigned()) {
            out.data[it.key()] = v.get<std::int64_t>();
        } else if (v.is_number_unsigned() &&
                   v.get<std::uint64_t>() <=
                       static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            out.data[it.key()] = static_cast<std::int64_t>(v.get<std::uint64_t>());
        } else {
            out.opaque[it.key()] = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    return out;
}

namespace detail {

// A key held only in `opaque_` reads as absent, as it does in has() and keys().
std::optional<StoredValue> SharedObjectBase::get(const std::string& key) const {
    auto it = data_.find(key);
    if (it == data_.end()) return std::nullopt;
    return it->second;
}

void SharedObjectBase::set(const std::string& key, StoredValue v) {
    // Must come before the move below, which empties `v`.
    Trace::record("store", {{"object", name_}, {"key", key}, {"value", toJson(v)}});
    opaque_.erase(key);
    data_[key] = std::move(v);
}

void SharedObjectBase::remove(const std::string& key) {
    data_.erase(key);
    // Without this, a value the caller cannot see would return to the file on the next save.
    opaque_.erase(key);
}

void SharedObjectBase::clear() {
    data_.clear();
    opaque_.clear();
}

std::vector<std::string> SharedObjectBase::keys() const {
    std::vector<std::string> out;
    out.reserve(data_.size());
    for (const auto& kv : data_) out.push_back(kv.first);
    return out;
}

void SharedObjectBase::recordFlush(bool ok) const { Trace::record("flush", {{"object", name_}, {"ok", ok}}); }

}  // namespace detail

}  // namespace rt

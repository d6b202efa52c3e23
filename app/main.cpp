/*
 * Parses the flags, then runs the app unless parsing already gave an exit code.
 */
#include "app.h"
#include "options.h"

int main(int argc, char** argv) {
    app::Options options;
    if (auto code = app::parseOptions(argc, argv, options)) return *code;
    app::App a(std::move(options));
    return a.run();
}

// Runs a fuzz target once over each input given, or over every file in a
// folder given, without libFuzzer: so that the plain build, with any compiler,
// keeps running the seeds and the inputs that once crashed a target.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
// Only some targets have one.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INPUT-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    try {
        for (int i = 1; i < argc; ++i) {
            const fs::path given(argv[i]);
            if (fs::is_directory(given)) {
                std::vector<fs::path> found;
                for (const fs::directory_entry &entry : fs::directory_iterator(given))
                    if (entry.is_regular_file())
                        found.push_back(entry.path());
                std::sort(found.begin(), found.end());
                inputs.insert(inputs.end(), found.begin(), found.end());
            } else if (fs::is_regular_file(given)) {
                inputs.push_back(given);
            } else {
                std::fprintf(stderr, "%s: no file or folder %s\n", argv[0], argv[i]);
                return 1;
            }
        }
    } catch (const fs::filesystem_error &error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    // Nothing to run would pass without having tried anything.
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no inputs in %s\n", argv[0], argv[1]);
        return 1;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path &input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::vector<char> bytes { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
        if (!file.good() && !file.eof()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
            return 1;
        }
        // Said before the run, so that a crash is seen with its input.
        std::fprintf(stderr, "%s\n", input.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs, none crashed\n", inputs.size());
    return 0;
}

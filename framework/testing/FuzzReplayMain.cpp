// Runs a fuzz target's entry point without libFuzzer, so that ordinary builds (and the asan
// preset) exercise every reader that takes outside bytes on each test run.
//
//   <target>_replay [--rounds N] [seed files or folders...]
//
// Each seed is fed as it is, then N times in a mutated form (bit flips, byte changes,
// insertions, deletions, cut ends, repeated chunks, spliced seeds). The mutations come from a
// fixed random seed, so a failure repeats on every run. Each input is written to
// "<program>.last-input" in the working folder before it runs, so that after a crash the
// input that caused it can be fed to the fuzz build on its own.
#include "framework/testing/PrivatePlaces.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxSeedBytes = 256 * 1024;
constexpr std::size_t kMaxInputBytes = 512 * 1024;

void addSeedFile(const std::filesystem::path &path, std::vector<Bytes> &seeds)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > kMaxSeedBytes)
        bytes.resize(kMaxSeedBytes);
    seeds.push_back(std::move(bytes));
}

void addSeeds(const std::filesystem::path &path, std::vector<Bytes> &seeds)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::vector<std::filesystem::path> files;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(path, error))
            if (entry.is_regular_file(error))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end()); // a stable order keeps runs repeatable
        for (const auto &file : files)
            addSeedFile(file, seeds);
    } else if (std::filesystem::is_regular_file(path, error)) {
        addSeedFile(path, seeds);
    } else {
        std::fprintf(stderr, "replay: no seed at %s\n", path.string().c_str());
    }
}

Bytes mutate(const Bytes &seed, const std::vector<Bytes> &seeds, std::mt19937 &random)
{
    Bytes out = seed;
    auto pick = [&](std::size_t bound) { return bound == 0 ? 0 : std::size_t(random() % bound); };
    static const std::uint8_t interesting[] = {0,    1,    0x7F, 0x80, 0xFF, ',',  '"',  '\r',
                                               '\n', '|',  '#',  '*',  '-',  '0',  '9',  ' ',
                                               0xC3, 0xEF, 0xBB, 0xBF, 0xFE, '<',  '>',  '&'};
    const int steps = 1 + int(pick(6));
    for (int step = 0; step < steps; ++step) {
        switch (pick(8)) {
        case 0: // flip a bit
            if (!out.empty())
                out[pick(out.size())] ^= std::uint8_t(1u << pick(8));
            break;
        case 1: // a byte that readers treat specially
            if (!out.empty())
                out[pick(out.size())] = interesting[pick(sizeof interesting)];
            break;
        case 2: // insert a few bytes
            for (std::size_t n = 1 + pick(4); n > 0 && out.size() < kMaxInputBytes; --n)
                out.insert(out.begin() + std::ptrdiff_t(pick(out.size() + 1)),
                           interesting[pick(sizeof interesting)]);
            break;
        case 3: // delete a run
            if (!out.empty()) {
                const std::size_t at = pick(out.size());
                const std::size_t n = std::min(out.size() - at, 1 + pick(16));
                out.erase(out.begin() + std::ptrdiff_t(at), out.begin() + std::ptrdiff_t(at + n));
            }
            break;
        case 4: // cut the end
            out.resize(pick(out.size() + 1));
            break;
        case 5: // repeat a chunk
            if (!out.empty() && out.size() < kMaxInputBytes / 2) {
                const std::size_t at = pick(out.size());
                const std::size_t n = std::min(out.size() - at, 1 + pick(64));
                const Bytes chunk(out.begin() + std::ptrdiff_t(at), out.begin() + std::ptrdiff_t(at + n));
                const std::size_t times = 1 + pick(8);
                for (std::size_t t = 0; t < times; ++t)
                    out.insert(out.begin() + std::ptrdiff_t(at), chunk.begin(), chunk.end());
            }
            break;
        case 6: // splice with another seed
            if (!seeds.empty()) {
                const Bytes &other = seeds[pick(seeds.size())];
                const std::size_t keep = pick(out.size() + 1);
                out.resize(keep);
                const std::size_t from = pick(other.size() + 1);
                out.insert(out.end(), other.begin() + std::ptrdiff_t(from), other.end());
                if (out.size() > kMaxInputBytes)
                    out.resize(kMaxInputBytes);
            }
            break;
        default: // a large number where a digit stood
            for (std::size_t i = 0; i < out.size(); ++i) {
                const std::size_t at = (pick(out.size()) + i) % out.size();
                if (out[at] >= '0' && out[at] <= '9') {
                    static const char *const big[] = {"2000000000", "-1", "99999999999999999999",
                                                      "4294967296", "1e308", "-2147483648"};
                    const char *text = big[pick(std::size(big))];
                    out.erase(out.begin() + std::ptrdiff_t(at));
                    out.insert(out.begin() + std::ptrdiff_t(at), text, text + std::strlen(text));
                    break;
                }
            }
            break;
        }
    }
    return out;
}

std::string lastInputFile;

bool run(const Bytes &input)
{
    {
        std::ofstream keep(lastInputFile, std::ios::binary | std::ios::trunc);
        keep.write(reinterpret_cast<const char *>(input.data()), std::streamsize(input.size()));
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // A reader that keeps or writes files reaches only folders of this run.
    const fw::testing::PrivatePlaces places;
    int rounds = 200;
    lastInputFile = std::filesystem::path(argv[0]).filename().string() + ".last-input";
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(0, std::atoi(argv[++i]));
        else
            addSeeds(argv[i], seeds);
    }
    // Inputs every reader must survive whatever its seeds.
    const std::vector<Bytes> basics = {
        {},
        {0},
        {0xEF, 0xBB, 0xBF},
        {0xFF, 0xFE, 'A', 0},
        {0xFE, 0xFF, 0, 'A', 0},
        {'"'},
        {',', ',', ',', '\r', '\n', '\r'},
        Bytes(4096, 0xFF),
        Bytes(4096, ','),
        Bytes(4096, '"'),
    };
    std::size_t inputs = 0;
    for (const Bytes &input : basics)
        inputs += run(input);
    std::mt19937 random(20261217u);
    // Random reports of the sizes binary readers expect, as seeds of their own.
    for (const std::size_t size : {std::size_t(64), std::size_t(65), std::size_t(300)}) {
        Bytes noise(size);
        for (auto &byte : noise)
            byte = std::uint8_t(random());
        seeds.push_back(std::move(noise));
    }
    for (const Bytes &seed : seeds) {
        inputs += run(seed);
        for (int round = 0; round < rounds; ++round)
            inputs += run(mutate(seed, seeds, random));
    }
    std::remove(lastInputFile.c_str());
    std::printf("replay: %zu inputs from %zu seeds, none failed\n", inputs, seeds.size());
    return 0;
}

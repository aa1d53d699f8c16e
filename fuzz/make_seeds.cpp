// Writes the seed corpus of both fuzz targets into the folder given: every
// well-formed and hostile fixture file as it is for the chunk walk, and each
// behind a few option prefixes for the whole import.
#include "tests/fixtures/hostile_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Option prefixes of the import target: flags, channel index, four requests
// of three bytes (kind, start, count), the trim's start and count, then how
// long an injected fault lasts.
const fixtures::Bytes kPrefixes[] = {
    // Everything in one request, then sequentially in two parts; a small trim.
    {0, 0, 0, 0x00, 0xFF, 2, 0, 0x20, 3, 0, 0, 2, 0, 0xC0, 0x02, 0x10, 0},
    // One channel at a time, the last of eight: near the end, then on from the
    // position; reopen; describe again; trim near the end.
    {1, 7, 0, 0x45, 40, 1, 0xC0, 10, 4, 0, 0, 5, 0, 0, 0x43, 0x05, 0},
    // A start from the position before any delivery, sequential reads, a start
    // at the end, a start a fraction in; a longer trim.
    {1, 0xFF, 0, 0xC0, 5, 2, 0, 0x83, 0, 0x40, 9, 1, 0x82, 0x81, 0x81, 0x85, 0},
    // The first prefix with the file service failing its 7th operation, and
    // with its 9th read cut to 5 bytes.
    {1 << 1 | 7 << 3, 0, 0, 0x00, 0xFF, 2, 0, 0x20, 3, 0, 0, 2, 0, 0xC0, 0x02, 0x10, 0},
    {3 << 1 | 9 << 3, 0, 0, 0x00, 0xFF, 2, 0, 0x20, 3, 0, 0, 2, 0, 0xC0, 0x02, 0x10, 0},
    // Reads 3 and 4, the header walk's, delivering nothing; every operation
    // from the 12th on failing.
    {2 << 1 | 3 << 3, 0, 0, 0x00, 0xFF, 2, 0, 0x20, 3, 0, 0, 2, 0, 0xC0, 0x02, 0x10, 1},
    {1 << 1 | 12 << 3, 0, 0, 0x00, 0xFF, 2, 0, 0x20, 3, 0, 0, 2, 0, 0xC0, 0x02, 0x10, 8},
};

void Write(const std::filesystem::path& path, const fixtures::Bytes& prefix,
           const fixtures::Bytes& file) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(prefix.data()),
            static_cast<std::streamsize>(prefix.size()));
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root / "chunks");
  std::filesystem::create_directories(root / "import");
  auto files = fixtures::WellFormedFiles();
  for (auto& hostile : fixtures::HostileFiles()) files.push_back(std::move(hostile));
  for (const auto& file : files) {
    Write(root / "chunks" / file.name, {}, file.bytes);
    for (size_t i = 0; i < std::size(kPrefixes); ++i) {
      Write(root / "import" / (file.name + "-" + std::to_string(i)), kPrefixes[i], file.bytes);
    }
  }
  std::printf("%zu files, %zu import seeds\n", files.size(), files.size() * std::size(kPrefixes));
  return 0;
}

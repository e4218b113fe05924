// The files one command reads and writes, checked before anything is read or written: no file it writes may be
// one it reads (`-o logo.png logo.png` would replace the picture with its own listing), and no two it writes may
// be one (the second would replace the first).
#pragma once

#include <string>
#include <vector>

namespace dotforge::cli {

struct FileRole {
    std::string path;
    std::string role; // what the file is to the command, as the user knows it: "the source", "the depfile"
};

// The first clash between the files, in words for a usage error that names both; empty when each file has a
// place of its own. Two names are one file by FileKey: the same file by device and inode where it is there
// (links and hard links included), else the same place.
std::string FileClash(const std::vector<FileRole>& reads, const std::vector<FileRole>& writes);

} // namespace dotforge::cli

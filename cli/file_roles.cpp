#include "file_roles.h"

#include "core/io/file_identity.h"

#include <map>

namespace dotforge::cli {

std::string FileClash(const std::vector<FileRole>& reads, const std::vector<FileRole>& writes) {
    // By key, so that a run over thousands of sources compares each file once.
    std::map<FileKey, const FileRole*> read;
    for (const FileRole& file : reads) {
        read.emplace(FileKey(file.path), &file);
    }
    std::map<FileKey, const FileRole*> written;
    for (const FileRole& file : writes) {
        const FileKey key(file.path);
        if (const auto same = read.find(key); same != read.end()) {
            return file.path + " (" + file.role + ") is " + same->second->path + " (" + same->second->role +
                   "): nothing is ever written over a file the command reads; give " + file.role + " another name";
        }
        if (const auto [same, added] = written.emplace(key, &file); !added) {
            return same->second->path + " (" + same->second->role + ") and " + file.path + " (" + file.role +
                   ") are one file: give each its own name";
        }
    }
    return {};
}

} // namespace dotforge::cli

/*
 * Compares files by FileKey rather than by spelling: the read files go into a map first, then each
 * written file is looked up there and entered in a second map. The first match ends the search
 * with a message.
 */
#include "file_roles.h"

#include "messages.h"

#include "core/io/file_identity.h"

#include <map>

namespace dotforge::cli {

std::string FileClash(const std::vector<FileRole>& reads, const std::vector<FileRole>& writes) {
    // By key, so that a run over thousands of sources compares each file once.
    std::map<FileKey, const FileRole*> read;
    for (const FileRole& file : reads) {
        // A file read twice is no clash: emplace keeps the first entry, whose role a later message
        // then names.
        read.emplace(FileKey(file.path), &file);
    }
    std::map<FileKey, const FileRole*> written;
    for (const FileRole& file : writes) {
        const FileKey key(file.path);
        if (const auto same = read.find(key); same != read.end()) {
            return Fill(_("{0} ({1}) is {2} ({3}): nothing is ever written over a file the command reads; give {1} "
                          "another name"),
                        {file.path, file.role, same->second->path, same->second->role});
        }
        if (const auto [same, added] = written.emplace(key, &file); !added) {
            return Fill(_("{0} ({1}) and {2} ({3}) are one file: give each its own name"),
                        {same->second->path, same->second->role, file.path, file.role});
        }
    }
    return {};
}

} // namespace dotforge::cli

// What the POSIX store files share: a path's folder, symbolic links followed, the read of an
// open file, a file's stamp, and a failure with its reason.
#pragma once
#include "store_platform.h"
#include <string>
#include <sys/stat.h>

// The folder of a path: the text before its last '/', "/" for a file in the root, "." for
// a bare name.
std::string FolderOf(const std::string& path);

// Makes the renames and removals in a folder durable before anything relies on them.
void SyncFolder(const std::string& folder);

// The most links one chain may hold, as Linux's own limit for one path name.
constexpr int LinkChainLimit = 40;

// The file that `path` names once symbolic links in its last component are followed: the
// path itself when it is no link, else the end of the chain, which need not exist (a
// dangling link). A relative link is taken from the link's own folder. False for a chain
// longer than LinkChainLimit (errno ELOOP), a link that cannot be read, or (errno EACCES) a
// link in a sticky folder that everyone may write which belongs neither to this process's
// user nor to the folder's owner: the kernel's protected-links rule, kept here as the
// links are followed here and not by the kernel.
bool FollowLinks(const std::string& path, std::string* target);

// ReadWholeFile of a file opened already, of at most `limit` bytes; it closes `fd`.
bool ReadWholeOpenFile(int fd, std::string* contents, std::string* reason = nullptr, size_t limit = MaxWholeFileBytes);

// The system's reason for errno `error` in a few words: a full disk is named as such.
const char* SystemReason(int error);

// The stamp of a file as stat gave it, and of an open file (unknown when fstat fails).
FileStamp StampOf(const struct stat& st);
FileStamp StampOfOpen(int fd);

// Fails with `text` as the reason, when the caller asked for one.
inline bool StoreFailure(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return false;
}

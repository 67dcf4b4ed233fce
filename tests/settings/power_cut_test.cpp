// A power cut at any point of a save: the file operations of one real save, recorded by
// strace, are replayed cut after each one, with what was not yet flushed lost, kept or torn;
// every such state must read as the old file or the new one, before and after the next
// locked start completes what it finds.
#include "profile.h"
#include "settings_fixture.h"
#include "store/store_platform.h"
#include <cstdlib>
#include <map>
#include <filesystem>
#include <vector>

namespace {

// One change that a cut may lose: to an inode's bytes, or to the folder's names.
struct DataOp {
    bool Truncate;
    uint64_t At;  // offset, or the size for a truncation
    std::string Bytes;
    int64_t When;  // nanoseconds since 1970
};
struct NameOp {
    std::string Name;  // that comes to name Inode, or (Inode -1) is removed
    int Inode;
};
struct Inode {
    std::string Durable;
    std::vector<DataOp> Pending;
    int64_t DurableWhen = 0, PendingWhen = 0;  // of the last change
};

// The folder as the recorded operations leave it, and as a cut would.
struct Disk {
    std::vector<Inode> Inodes;
    std::map<std::string, int> Durable, Current;
    std::vector<NameOp> PendingNames;
    std::map<int, int> Fds;  // fd -> inode, -1 for the folder
    std::map<int, uint64_t> Position;
};

std::string Apply(std::string data, const DataOp& op, size_t keep = std::string::npos) {
    if (op.Truncate) {
        data.resize(op.At, '\0');
        return data;
    }
    const std::string bytes = op.Bytes.substr(0, keep);
    if (data.size() < op.At + bytes.size()) data.resize(op.At + bytes.size(), '\0');
    data.replace(op.At, bytes.size(), bytes);
    return data;
}

void Name(Disk* d, const std::string& name, int inode) {
    if (inode < 0) d->Current.erase(name);
    else d->Current[name] = inode;
    d->PendingNames.push_back({name, inode});
}

// The arguments of one strace line, split at the commas outside quotes; strings decoded.
std::vector<std::string> Arguments(const std::string& text) {
    std::vector<std::string> args(1);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            args.back() += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ',') {
            args.emplace_back();
            ++i;  // the blank behind it
        } else {
            args.back() += c;
        }
    }
    return args;
}

// Replays one recorded call on the disk; names outside `folder` are not its concern.
void Replay(Disk* d, const std::string& folder, int64_t when, const std::string& call,
            const std::vector<std::string>& a, long result) {
    auto inFolder = [&](const std::string& path, std::string* name) {
        if (path.compare(0, folder.size() + 1, folder + "/") != 0) return false;
        *name = path.substr(folder.size() + 1);
        return true;
    };
    std::string name, other;
    if (call == "openat" && result >= 0) {
        const std::string& flags = a[2];
        if (a[1] == folder) {
            if (flags.find("O_TMPFILE") == std::string::npos) d->Fds[result] = -1;
            else d->Inodes.emplace_back(), d->Fds[result] = static_cast<int>(d->Inodes.size()) - 1;
        } else if (inFolder(a[1], &name)) {
            if (!d->Current.count(name)) {
                d->Inodes.emplace_back();
                Name(d, name, static_cast<int>(d->Inodes.size()) - 1);
            } else if (flags.find("O_TRUNC") != std::string::npos) {
                d->Inodes[d->Current[name]].Pending.push_back({true, 0, "", when});
            }
            d->Fds[result] = d->Current[name];
        } else {
            return;
        }
        d->Position[result] = 0;
        return;
    }
    const int fd = a.empty() || a[0].empty() || !std::isdigit(static_cast<unsigned char>(a[0][0])) ? -1 : std::atoi(a[0].c_str());
    const bool mine = d->Fds.count(fd) != 0;
    if ((call == "write" || call == "pwrite64") && mine && result > 0) {
        const uint64_t at = call == "write" ? d->Position[fd] : std::stoull(a[3]);
        d->Inodes[d->Fds[fd]].Pending.push_back({false, at, a[1].substr(0, static_cast<size_t>(result)), when});
        if (call == "write") d->Position[fd] += static_cast<uint64_t>(result);
    } else if (call == "ftruncate" && mine && result == 0) {
        d->Inodes[d->Fds[fd]].Pending.push_back({true, std::stoull(a[1]), "", when});
    } else if ((call == "fsync" || call == "fdatasync") && mine && result == 0) {
        if (d->Fds[fd] < 0) {
            d->Durable = d->Current;
            d->PendingNames.clear();
        } else {
            Inode& n = d->Inodes[d->Fds[fd]];
            for (const DataOp& op : n.Pending) n.Durable = Apply(n.Durable, op), n.DurableWhen = op.When;
            n.Pending.clear();
        }
    } else if (call == "close" && mine) {
        d->Fds.erase(fd);
    } else if ((call == "rename" || call == "renameat" || call == "renameat2") && result == 0) {
        const size_t base = call == "rename" ? 0 : 1;
        if (inFolder(a[base], &name) && inFolder(a[call == "rename" ? 1 : 3], &other)) {
            const int inode = d->Current[name];
            Name(d, name, -1);
            Name(d, other, inode);
        }
    } else if ((call == "unlink" || call == "unlinkat") && result == 0) {
        if (inFolder(a[call == "unlink" ? 0 : 1], &name)) Name(d, name, -1);
    } else if (call == "linkat" && result == 0 && inFolder(a[3], &name)) {
        if (a[1].compare(0, 14, "/proc/self/fd/") == 0) Name(d, name, d->Fds.at(std::atoi(a[1].c_str() + 14)));
        else if (inFolder(a[1], &other)) Name(d, name, d->Current.at(other));
    }
}

// The recorded calls of one save, from strace's log.
std::vector<std::pair<int64_t, std::string>> ReadLog(const std::string& log) {
    std::vector<std::pair<int64_t, std::string>> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos || line.find('(') == std::string::npos) continue;
        const double seconds = std::stod(line.substr(0, blank));
        lines.push_back({static_cast<int64_t>(seconds * 1e6) * 1000, line.substr(blank + 1)});
    }
    return lines;
}

class PowerCutTest : public SettingsTest {
protected:
    // Writes the state of a cut into `variant`: names as `names` give them, each inode's bytes
    // as `bytes` gives them. With `keep`, a second name of the file's own inode (0) outside the
    // folder, that inode keeps its identity, as a write in place does, and gets its time of
    // last change.
    void Materialize(const Disk& d, const std::map<std::string, int>& names, const std::vector<std::string>& bytes,
                     const std::vector<int64_t>& when, const std::string& variant, const std::string& keep) {
        std::map<int, std::string> made;
        for (const auto& [name, inode] : names) {
            const std::string path = variant + "/" + name;
            if (inode == 0 && !keep.empty()) {
                ASSERT_EQ(link(keep.c_str(), path.c_str()), 0);
                std::ofstream(keep, std::ios::binary | std::ios::trunc) << bytes[0];
                const struct timespec times[2] = {{when[0] / 1000000000, when[0] % 1000000000},
                                                  {when[0] / 1000000000, when[0] % 1000000000}};
                ASSERT_EQ(utimensat(AT_FDCWD, keep.c_str(), times, 0), 0);
            } else if (made.count(inode)) {
                ASSERT_EQ(link(made[inode].c_str(), path.c_str()), 0);
            } else {
                std::ofstream(path, std::ios::binary) << bytes[static_cast<size_t>(inode)];
                made[inode] = path;
            }
        }
        (void)d;
    }

    // Records one save of the file (with a second name when `linked`), replays it cut after
    // every call in every way a cut may leave it, and checks each state. Gives the states.
    int ReplayEveryCut(bool linked) {
        const std::string old = "[Choice]\r\nCounter=1\r\n[Notes]\r\n" + std::string(3000, 'n') + "\r\n";
        Write(old);
        if (linked) {
            EXPECT_EQ(link(File.c_str(), (Folder + "/second.ini").c_str()), 0);
        }
        struct stat original;
        EXPECT_EQ(stat(File.c_str(), &original), 0);
        // A second name outside the folder, made only for a file that has one anyway, as it
        // would make a file of one name be written in place.
        const std::string keep = linked ? Folder + "-keep" : std::string();
        if (linked) {
            std::remove(keep.c_str());
            EXPECT_EQ(link(File.c_str(), keep.c_str()), 0);
        }
        const std::string log = Folder + "-strace.log";
        // LeakSanitizer cannot run under ptrace; the leaks are the other tests' concern.
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -ttt -qq -xx -s 1000000 -o '" + log +
                                    "' -e trace=openat,write,pwrite64,ftruncate,fsync,fdatasync,close,rename,renameat,"
                                    "renameat2,unlink,unlinkat,linkat '" TAVRIN_SAVE_ONCE "' '" + File +
                                    "' Choice Counter " + std::string(100, '2');
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const std::string now = Read();
        EXPECT_NE(now, old);
        Disk disk;
        disk.Inodes.emplace_back();
        disk.Inodes[0].Durable = old;
        disk.Inodes[0].DurableWhen = static_cast<int64_t>(original.st_mtim.tv_sec) * 1000000000 + original.st_mtim.tv_nsec;
        disk.Durable["Tavrin.ini"] = disk.Current["Tavrin.ini"] = 0;
        if (linked) disk.Durable["second.ini"] = disk.Current["second.ini"] = 0;
        const std::string variant = Folder + "/cut";
        EXPECT_EQ(mkdir(variant.c_str(), 0700), 0);
        int states = 0;
        const auto lines = ReadLog(log);
        for (size_t cut = 0; cut <= lines.size(); ++cut) {
            if (cut > 0) {
                const std::string& line = lines[cut - 1].second;
                // "call(arguments)   = result": strace pads before the "=", and hexadecimal
                // escapes leave no " = " inside the arguments.
                const size_t open = line.find('('), equals = line.rfind(" = ");
                if (equals == std::string::npos) continue;
                const size_t close = line.rfind(')', equals);
                Replay(&disk, Folder, lines[cut - 1].first, line.substr(0, open),
                       Arguments(line.substr(open + 1, close - open - 1)), std::atol(line.c_str() + equals + 3));
            }
            // Each prefix of the unflushed renames, with each inode's unflushed writes lost,
            // torn in the last one, or kept.
            for (size_t prefix = 0; prefix <= disk.PendingNames.size(); ++prefix) {
                std::map<std::string, int> names = disk.Durable;
                for (size_t i = 0; i < prefix; ++i) {
                    const NameOp& op = disk.PendingNames[i];
                    if (op.Inode < 0) names.erase(op.Name);
                    else names[op.Name] = op.Inode;
                }
                for (int way = 0; way < 3; ++way) {
                    std::vector<std::string> bytes;
                    std::vector<int64_t> when;
                    for (const Inode& n : disk.Inodes) {
                        std::string data = n.Durable;
                        int64_t last = n.DurableWhen;
                        for (size_t i = 0; way > 0 && i < n.Pending.size(); ++i) {
                            const bool torn = way == 1 && i + 1 == n.Pending.size();
                            data = Apply(data, n.Pending[i], torn ? n.Pending[i].Bytes.size() / 2 : std::string::npos);
                            last = n.Pending[i].When;
                        }
                        bytes.push_back(data);
                        when.push_back(last);
                    }
                    SCOPED_TRACE("after call " + std::to_string(cut) + ", " + std::to_string(prefix) + " renames kept, way " + std::to_string(way));
                    Materialize(disk, names, bytes, when, variant, keep);
                    const std::string file = variant + "/Tavrin.ini";
                    ProfileFile reader;
                    EXPECT_TRUE(ProfileLoad(file.c_str(), &reader));
                    const std::string seen = ProfileText(reader);
                    EXPECT_TRUE(seen == old || seen == now) << "a reader sees " << seen.size() << " bytes";
                    EXPECT_TRUE(ProfileCompleteInterruptedSave(file.c_str()));
                    const std::string after = ReadFile(file);
                    EXPECT_TRUE(after == old || after == now) << "the completed file holds " << after.size() << " bytes";
                    ++states;
                    for (const auto& entry : std::filesystem::directory_iterator(variant)) std::filesystem::remove(entry.path());
                }
            }
        }
        if (linked) std::remove(keep.c_str());
        std::remove(log.c_str());
        return states;
    }
};

TEST_F(PowerCutTest, ASaveInPlaceCutAnywhereLeavesTheOldFileTheNewOneOrACopyThatProvesItself) {
    std::printf("%d states of a save in place checked\n", ReplayEveryCut(true));
}

TEST_F(PowerCutTest, AnAtomicSaveCutAnywhereLeavesTheOldFileOrTheNewOne) {
    std::printf("%d states of an atomic save checked\n", ReplayEveryCut(false));
}

}  // namespace

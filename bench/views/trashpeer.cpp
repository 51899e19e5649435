// The file work of a delete with files done with the C library alone, as a
// bare program would do it safely: the peer bench/views/videoruns.sh times
// beside the program's delete. For every file of the list (one path a
// line): its name goes into a list beside the trash, which reaches the disk
// first; a note (the freedesktop.org trash's .trashinfo) is written for it
// and started on its way to the disk; once all notes are on the disk (and
// their folder; where the file system has no journal that takes its
// changes in order, each note is synced on its own, eight waits side by
// side, as only then is it on the disk), every file is renamed into the
// trash's files folder, then
// that folder and each folder the files left are synced once, and the list
// goes. It prints "files: <moved> <failed>".
//
//   tavlin_bench_trashpeer <list of files> <trash folder>
//
// With --make <list> it (re)makes the list's files instead, untimed: each
// a sparse file of the size given after its path (a tab between), its first
// 64 KB written.

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Entry
{
    std::string path;
    long long size = 0;
};

std::vector<Entry> readList(const char *file)
{
    std::vector<Entry> list;
    FILE *f = std::fopen(file, "r");
    if (!f)
        return list;
    char line[8192];
    while (std::fgets(line, sizeof line, f)) {
        std::string l(line);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
            l.pop_back();
        if (l.empty())
            continue;
        Entry e;
        const size_t tab = l.find('\t');
        e.path = l.substr(0, tab);
        if (tab != std::string::npos)
            e.size = std::atoll(l.c_str() + tab + 1);
        list.push_back(e);
    }
    std::fclose(f);
    return list;
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string baseOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Whether the folder's file system writes its changes through a journal
// that keeps their order (ext4 with its journal, XFS): a sync of the
// folder then carries the notes' writes before it to the disk as well.
bool journalKeepsOrder(const std::string &folder)
{
    struct statfs fs
    {
    };
    struct stat st
    {
    };
    if (::statfs(folder.c_str(), &fs) != 0 || ::stat(folder.c_str(), &st) != 0)
        return false;
    if (static_cast<unsigned long>(fs.f_type) == 0x58465342UL)
        return true;
    if (static_cast<unsigned long>(fs.f_type) != 0xEF53UL)
        return false;
    char device[PATH_MAX];
    const std::string link = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                             std::to_string(minor(st.st_dev));
    if (!::realpath(link.c_str(), device))
        return false;
    std::ifstream task("/sys/fs/ext4/" + baseOf(device) + "/journal_task");
    std::string text;
    std::getline(task, text);
    return !text.empty() && text != "<none>";
}

// Syncs every file of the list, eight waits side by side.
void syncEach(const std::vector<int> &fds)
{
    std::atomic<size_t> next{0};
    const auto wait = [&] {
        for (size_t i = next++; i < fds.size(); i = next++)
            ::fsync(fds[i]);
    };
    std::vector<std::thread> others;
    for (int k = 0; k < 7 && size_t(k) * 8 < fds.size(); ++k)
        others.emplace_back(wait);
    wait();
    for (std::thread &t : others)
        t.join();
}

void makeDirs(const std::string &path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0700);
    }
}

int make(const std::vector<Entry> &list)
{
    static char head[65536];
    for (size_t i = 0; i < sizeof head; ++i)
        head[i] = char(i * 131 + 7);
    for (const Entry &e : list) {
        makeDirs(folderOf(e.path));
        const int fd = ::open(e.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, head, sizeof head) != ssize_t(sizeof head) ||
            ::ftruncate(fd, e.size > 65536 ? e.size : 65536) != 0) {
            std::fprintf(stderr, "cannot make %s: %s\n", e.path.c_str(), std::strerror(errno));
            return 1;
        }
        ::close(fd);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0)
        return make(readList(argv[2]));
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavlin_bench_trashpeer <list> <trash> | --make <list>\n");
        return 2;
    }
    const std::vector<Entry> list = readList(argv[1]);
    const std::string trash = argv[2];
    const std::string files = trash + "/files", info = trash + "/info";
    makeDirs(files);
    makeDirs(info);

    // The list of what is to move, on the disk before anything moves.
    const std::string pending = trash + "/pending";
    int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 1;
    std::string text;
    for (const Entry &e : list)
        text += e.path + '\n';
    if (::write(fd, text.data(), text.size()) != ssize_t(text.size()) || ::fdatasync(fd) != 0)
        return 1;
    ::close(fd);
    syncFolder(trash);

    // A note per file, each started on its way to the disk at once.
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", std::localtime(&now));
    std::vector<std::string> notes;
    std::vector<int> open;
    for (const Entry &e : list) {
        const std::string note = info + "/" + baseOf(e.path) + ".trashinfo";
        const int n = ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (n < 0) {
            notes.emplace_back();
            continue;
        }
        const std::string body =
            "[Trash Info]\nPath=" + e.path + "\nDeletionDate=" + std::string(when) + "\n";
        if (::write(n, body.data(), body.size()) == ssize_t(body.size()))
            ::sync_file_range(n, 0, 0, SYNC_FILE_RANGE_WRITE);
        notes.push_back(note);
        open.push_back(n);
    }
    if (journalKeepsOrder(info)) {
        for (const int n : open)
            ::sync_file_range(n, 0, 0,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER);
    } else {
        syncEach(open);
    }
    for (const int n : open)
        ::close(n);
    syncFolder(info);

    long long moved = 0, failed = 0;
    std::set<std::string> left;
    for (size_t i = 0; i < list.size(); ++i) {
        if (notes[i].empty()) {
            ++failed;
            continue;
        }
        if (::rename(list[i].path.c_str(), (files + "/" + baseOf(list[i].path)).c_str()) == 0) {
            ++moved;
            left.insert(folderOf(list[i].path));
        } else {
            ++failed;
        }
    }
    syncFolder(files);
    for (const std::string &folder : left)
        syncFolder(folder);
    ::unlink(pending.c_str());
    syncFolder(trash);
    std::printf("files: %lld %lld\n", moved, failed);
    return 0;
}

/*
 * Makes and recognises the special entries a test can put where a game expects a file, and runs
 * code under a watchdog that unblocks opens of FIFOs. MakeFileOfKind builds each FileKind at a
 * path. KindAt reads the kind back, using lstat for the entry itself and stat for what a link
 * leads to. KindName gives the text that gtest prints through PrintTo. ReturnsWithoutWaitingOn
 * shares a mutex-guarded flag between the calling thread and one watchdog thread.
 */
#include "SpecialFiles.h"
#include "FileRights.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

void MakeFifo(const std::string& path) {
    // The 0644 mode is narrowed by the process umask; mkfifo fails on an existing path, and that
    // failure throws here.
    if (mkfifo(path.c_str(), 0644) != 0)
        throw std::runtime_error("mkfifo " + path + ": " + std::strerror(errno));
}

// A socket file stays on disk once its socket is closed; nothing can open it as a file.
void MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating zero, so a path exactly as long as sun_path
    // is refused too.
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding is what creates the socket file. The descriptor is closed either way, and bound is
    // false if either socket or bind failed.
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    if (!bound)
        throw std::runtime_error("socket " + path + ": " + std::strerror(errno));
}

} // namespace

void MakeFileOfKind(const std::string& path, FileKind kind) {
    namespace fs = std::filesystem;
    switch (kind) {
        case FileKind::Missing:
            return;
        case FileKind::File:
            // O_TRUNC empties a regular file that already stands at the path.
            close(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
            return;
        case FileKind::Folder:
            fs::create_directories(path);
            return;
        case FileKind::Fifo:
            MakeFifo(path);
            return;
        case FileKind::Socket:
            MakeSocket(path);
            return;
        case FileKind::LinkToFifo:
            // The FIFO lies beside the link, at the path plus ".pipe", and the link points at it
            // by that full path.
            MakeFifo(path + ".pipe");
            fs::create_symlink(path + ".pipe", path);
            return;
        case FileKind::LinkToDevice:
            fs::create_symlink("/dev/zero", path);
            return;
        case FileKind::LinkLoop: // to a link to itself, so it loops wherever it is moved
            // The helper link's target is a bare file name, so it resolves in the helper's own
            // folder: for "/t/a" it is "/t/a.loop", pointing at "a.loop", which is itself.
            fs::create_symlink(fs::path(path).filename().string() + ".loop", path + ".loop");
            fs::create_symlink(path + ".loop", path);
            return;
        case FileKind::LinkIntoClosedFolder:
            fs::create_directories(path + ".closed");
            // With every permission bit cleared, a process without root's overrides cannot search
            // the folder, so following the link fails with EACCES rather than ENOENT for the
            // absent "profile".
            fs::permissions(path + ".closed", fs::perms::none);
            fs::create_symlink(path + ".closed/profile", path);
            return;
        case FileKind::LinkToNothing:
            // The relative target "<name>.gone" is never created here, so following the link gives
            // ENOENT.
            fs::create_symlink(fs::path(path).filename().string() + ".gone", path);
            return;
        case FileKind::Other:
            break;
    }
    // Reached by Other and by any value outside the enum.
    throw std::runtime_error("no such kind to make");
}

FileKind KindAt(const std::string& path) {
    // It stays in effect for the whole call, so both lstat and stat run under it.
    WithoutRootOverrides asAPlayer; // a closed folder is closed to root too
    struct stat link, target;
    // lstat looks at the entry itself, so a link is seen as a link whatever it leads to; an absent
    // entry gives Missing.
    if (lstat(path.c_str(), &link) != 0)
        return FileKind::Missing;
    if (S_ISLNK(link.st_mode)) {
        // Following fails only for the broken kinds, and errno tells them apart; any other errno
        // gives Other.
        if (stat(path.c_str(), &target) != 0)
            return errno == ELOOP    ? FileKind::LinkLoop
                   : errno == EACCES ? FileKind::LinkIntoClosedFolder
                   : errno == ENOENT ? FileKind::LinkToNothing
                                     : FileKind::Other;
        // A link that resolves to a folder, a regular file or a socket counts as Other, not as the
        // kind it leads to.
        return S_ISFIFO(target.st_mode)  ? FileKind::LinkToFifo
               : S_ISCHR(target.st_mode) ? FileKind::LinkToDevice
                                         : FileKind::Other;
    }
    if (S_ISREG(link.st_mode))
        return FileKind::File;
    if (S_ISDIR(link.st_mode))
        return FileKind::Folder;
    if (S_ISFIFO(link.st_mode))
        return FileKind::Fifo;
    if (S_ISSOCK(link.st_mode))
        return FileKind::Socket;
    return FileKind::Other;
}

const char* KindName(FileKind kind) {
    switch (kind) {
        case FileKind::Missing:
            return "nothing";
        case FileKind::File:
            return "a file";
        case FileKind::Folder:
            return "a folder";
        case FileKind::Fifo:
            return "a FIFO";
        case FileKind::Socket:
            return "a socket";
        case FileKind::LinkToFifo:
            return "a link to a FIFO";
        case FileKind::LinkToDevice:
            return "a link to a device";
        case FileKind::LinkLoop:
            return "a link to itself";
        case FileKind::LinkIntoClosedFolder:
            return "a link into a closed folder";
        case FileKind::LinkToNothing:
            return "a link to nothing";
        case FileKind::Other:
            break;
    }
    // Other and any out-of-range value end here.
    return "something else";
}

bool ReturnsWithoutWaitingOn(const std::vector<std::string>& fifos, const std::function<void()>& work,
                             std::chrono::milliseconds deadline) {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool steppedIn = false;
    std::map<std::string, int>
        readers; // kept open until the work returns, so a writer never meets a closed pipe
    // The watchdog first waits out the whole deadline. Only if work is still running does it set
    // steppedIn and poke the FIFOs in rounds 50 ms apart, checking done between rounds.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (returned.wait_for(lock, deadline, [&] { return done; }))
            return;
        steppedIn = true;
        while (!returned.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; }))
            for (const std::string& fifo : fifos) {
                // Each read end is opened once and then held. A non-blocking read open succeeds
                // without a writer, and while it is held, a writer blocked in open can finish and
                // the watchdog's own write open below can succeed.
                if (!readers.count(fifo)) {
                    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                    if (reader >= 0)
                        readers[fifo] = reader;
                }
                // Opening a write end releases a reader blocked in open. Because the write end is
                // closed at once, that reader then meets end of file. Without a held reader, a
                // non-blocking write open of a FIFO fails with ENXIO.
                const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    close(writer);
            }
    });
    // Work runs on the caller's thread, so any hang stays there while the watchdog acts from
    // outside.
    work();
    {
        // done is set under the mutex so the watchdog cannot test it and then miss the notify.
        std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_one();
    // After the join only this thread touches readers, so closing them here needs no lock.
    watchdog.join();
    for (const auto& [fifo, reader] : readers)
        close(reader);
    // True only when work returned within the deadline.
    return !steppedIn;
}

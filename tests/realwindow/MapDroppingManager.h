#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

struct _XDisplay;

// A window manager of the test's own, run on a thread: it takes the root window's map and configure requests,
// drops the first requests to map each window, as a manager that has only just started may drop one, and
// grants every later one. It frames nothing and announces nothing.
class MapDroppingManager {
public:
    MapDroppingManager() = default;
    ~MapDroppingManager() { Stop(); }
    MapDroppingManager(const MapDroppingManager&) = delete;
    MapDroppingManager& operator=(const MapDroppingManager&) = delete;

    // Manages the screen of the X display of that name; false with a reason (another manager holds it).
    bool Start(const std::string& displayName, std::string& error);
    // Lets the screen go. Before the X server ends: the connection would take the whole test with it.
    void Stop();
    // How many map requests of each window it drops.
    static constexpr int kDrops = 2;
    // The map requests dropped, by the title of the window that made them.
    std::map<std::string, int> Dropped();

private:
    void Run();
    void Handle(union _XEvent& event);
    // The title a window gives, in whichever property it gives it.
    std::string Title(unsigned long window);

    _XDisplay* m_display = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::map<unsigned long, int> m_asked; // map requests by window
    std::mutex m_droppedMutex;
    std::map<std::string, int> m_dropped;
};

#include "app/WinMain.h"
#include "sys/MessageBoxProcess.h"

int main(int argc, char** argv) {
    // The game's program also shows the game's message boxes, each in a process of its own.
    int boxStatus = 0;
    if (sys::ServeMessageBoxRequest(argc, argv, boxStatus))
        return boxStatus;
    return WinMain();
}

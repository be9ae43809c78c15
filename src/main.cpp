#include "platform/WinMain.h"

int main() {
    return WinMain();
}

#include "app/WinMain.h"

int main() {
    return WinMain();
}

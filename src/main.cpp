#include <cstdio>

int main() {
    std::fprintf(stderr, "game: the window layer is not built yet; run ./test.sh for the tests.\n");
    return 1;
}

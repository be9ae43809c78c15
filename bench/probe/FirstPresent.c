// Loaded into the game with LD_PRELOAD by bench/report: notes the wall-clock time of the game's first
// present in the file FIRST_PRESENT_FILE names, then hands every present on to SDL.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*RenderPresent)(void*);

void SDL_RenderPresent(void* renderer) {
    static RenderPresent next;
    static int noted;
    if (!next)
        next = (RenderPresent)dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (next)
        next(renderer);
    if (noted)
        return;
    noted = 1;
    const char* path = getenv("FIRST_PRESENT_FILE");
    FILE* file = path ? fopen(path, "w") : NULL;
    if (!file)
        return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    fprintf(file, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fclose(file);
}

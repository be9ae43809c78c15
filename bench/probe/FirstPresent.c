// Loaded into the game with LD_PRELOAD by bench/report: notes the wall-clock time of the game's first
// present in the file FIRST_PRESENT_FILE names, then hands every present on to SDL. The game presents
// through a renderer, or into its window's surface where there is no graphics card.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*RenderPresent)(void*);
typedef int (*UpdateWindowSurfaceRects)(void*, const void*, int);
typedef int (*UpdateWindowSurface)(void*);

static void NoteFirstPresent(void) {
    static int noted;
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

void SDL_RenderPresent(void* renderer) {
    static RenderPresent next;
    if (!next)
        next = (RenderPresent)dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (next)
        next(renderer);
    NoteFirstPresent();
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static UpdateWindowSurfaceRects next;
    if (!next)
        next = (UpdateWindowSurfaceRects)dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int result = next ? next(window, rects, count) : -1;
    NoteFirstPresent();
    return result;
}

int SDL_UpdateWindowSurface(void* window) {
    static UpdateWindowSurface next;
    if (!next)
        next = (UpdateWindowSurface)dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int result = next ? next(window) : -1;
    NoteFirstPresent();
    return result;
}

// Loaded into the game with LD_PRELOAD by bench/report, and hands every present on to SDL. It notes the
// wall-clock time of the game's first present in the file FIRST_PRESENT_FILE names, and counts in the file
// PRESENT_COUNT_FILE names the presents and the window pixels they send: two little-endian 64-bit counts
// that the report reads before and after what it measures. The game presents through a renderer (which
// draws the whole output each time), or into its window's surface where there is no graphics card (only
// the rectangles it names go out).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef struct {
    int x, y, w, h;
} Rect;
// The leading fields of SDL's surface, which the library's binary interface keeps.
typedef struct {
    uint32_t flags;
    void* format;
    int w, h;
} SurfaceHead;

typedef void (*RenderPresent)(void*);
typedef int (*RendererOutputSize)(void*, int*, int*);
typedef int (*UpdateWindowSurfaceRects)(void*, const Rect*, int);
typedef int (*UpdateWindowSurface)(void*);
typedef SurfaceHead* (*GetWindowSurface)(void*);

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

// The presents and the pixels sent, in the mapped file (null without one): plain stores, which cost the
// game nothing it would notice.
static volatile uint64_t* Counts(void) {
    static int mapped;
    static volatile uint64_t* counts;
    if (mapped)
        return counts;
    mapped = 1;
    const char* path = getenv("PRESENT_COUNT_FILE");
    int fd = path ? open(path, O_RDWR | O_CREAT, 0644) : -1;
    if (fd < 0)
        return NULL;
    if (ftruncate(fd, 2 * sizeof(uint64_t)) == 0) {
        void* memory = mmap(NULL, 2 * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory != MAP_FAILED)
            counts = memory;
    }
    close(fd);
    return counts;
}

static void Count(int64_t pixels) {
    volatile uint64_t* counts = Counts();
    if (!counts)
        return;
    counts[0] += 1;
    counts[1] += (uint64_t)(pixels > 0 ? pixels : 0);
}

void SDL_RenderPresent(void* renderer) {
    static RenderPresent next;
    static RendererOutputSize size;
    if (!next) {
        next = (RenderPresent)dlsym(RTLD_NEXT, "SDL_RenderPresent");
        size = (RendererOutputSize)dlsym(RTLD_NEXT, "SDL_GetRendererOutputSize");
    }
    if (next)
        next(renderer);
    int w = 0, h = 0;
    if (size)
        size(renderer, &w, &h);
    Count((int64_t)w * h);
    NoteFirstPresent();
}

int SDL_UpdateWindowSurfaceRects(void* window, const Rect* rects, int count) {
    static UpdateWindowSurfaceRects next;
    if (!next)
        next = (UpdateWindowSurfaceRects)dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int result = next ? next(window, rects, count) : -1;
    int64_t pixels = 0;
    for (int i = 0; i < count; ++i)
        pixels += (int64_t)rects[i].w * rects[i].h;
    Count(pixels);
    NoteFirstPresent();
    return result;
}

int SDL_UpdateWindowSurface(void* window) {
    static UpdateWindowSurface next;
    static GetWindowSurface surface;
    if (!next) {
        next = (UpdateWindowSurface)dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
        surface = (GetWindowSurface)dlsym(RTLD_NEXT, "SDL_GetWindowSurface");
    }
    int result = next ? next(window) : -1;
    SurfaceHead* whole = surface ? surface(window) : NULL;
    Count(whole ? (int64_t)whole->w * whole->h : 0);
    NoteFirstPresent();
    return result;
}

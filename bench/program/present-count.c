/* Counts the frames a program shows, from outside it: loaded with LD_PRELOAD
 * into the real program, it wraps SDL's presenting calls and keeps, in the
 * file named by PRESENT_COUNT_FILE, the number of frames shown, the time of
 * the first one and how often the 3D path drew into a render target after
 * that. bench-program.sh builds it and reads the file while the program runs.
 *
 * File layout: four little-endian 64-bit words: frames shown, realtime of
 * the first frame in nanoseconds, render-target switches after the first
 * frame, realtime of the newest frame. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;
typedef struct SDL_Rect SDL_Rect;

static volatile uint64_t *gWords;

__attribute__((constructor)) static void Open(void)
{
    const char *path = getenv("PRESENT_COUNT_FILE");
    if (path == NULL)
        return;
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    if (ftruncate(fd, 4 * sizeof(uint64_t)) == 0) {
        void *map = mmap(NULL, 4 * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED)
            gWords = map;
    }
    close(fd);
}

static uint64_t Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

static void Shown(void)
{
    if (gWords == NULL)
        return;
    const uint64_t now = Now();
    if (gWords[0] == 0)
        gWords[1] = now;
    gWords[3] = now;
    __atomic_add_fetch(&gWords[0], 1, __ATOMIC_RELAXED);
}

static void *Next(const char *name)
{
    return dlsym(RTLD_NEXT, name);
}

int SDL_UpdateWindowSurface(SDL_Window *window)
{
    static int (*real)(SDL_Window *);
    if (real == NULL)
        real = (int (*)(SDL_Window *))Next("SDL_UpdateWindowSurface");
    Shown();
    return real(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window *window, const SDL_Rect *rects, int count)
{
    static int (*real)(SDL_Window *, const SDL_Rect *, int);
    if (real == NULL)
        real = (int (*)(SDL_Window *, const SDL_Rect *, int))Next("SDL_UpdateWindowSurfaceRects");
    Shown();
    return real(window, rects, count);
}

void SDL_RenderPresent(SDL_Renderer *renderer)
{
    static void (*real)(SDL_Renderer *);
    if (real == NULL)
        real = (void (*)(SDL_Renderer *))Next("SDL_RenderPresent");
    Shown();
    real(renderer);
}

int SDL_SetRenderTarget(SDL_Renderer *renderer, SDL_Texture *texture)
{
    static int (*real)(SDL_Renderer *, SDL_Texture *);
    if (real == NULL)
        real = (int (*)(SDL_Renderer *, SDL_Texture *))Next("SDL_SetRenderTarget");
    if (gWords != NULL && gWords[0] != 0)
        __atomic_add_fetch(&gWords[2], 1, __ATOMIC_RELAXED);
    return real(renderer, texture);
}

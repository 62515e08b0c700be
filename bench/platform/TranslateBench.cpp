/*
 * Measures TranslateSdlEvent on 10,000 prepared SDL events, counted as items. The events are built
 * once, and each pass translates them all in order into one reused message vector.
 */
#include "platform/sdl/windows/SdlTranslate.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Kolvi;

// Translation cost of a typical input burst: mouse moves with some clicks,
// keys and typed text.
static void TranslateInputBurst(benchmark::State& state)
{
    std::vector<SDL_Event> events;
    for (int i = 0; i < 10000; ++i) {
        SDL_Event e {};
        // Remainders 0 to 4 are mouse moves, which gives 6,250 moves and 1,250 each of clicks,
        // keys and texts.
        switch (i % 8) {
        case 5:
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.clicks = 1;
            break;
        case 6:
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_a;
            e.key.keysym.scancode = SDL_SCANCODE_A;
            break;
        case 7:
            e.type = SDL_TEXTINPUT;
            e.text.text[0] = 'a';
            break;
        default:
            e.type = SDL_MOUSEMOTION;
            e.motion.x = i % 800;
            e.motion.y = i % 600;
            break;
        }
        // In SDL2 these event types keep the window id at the same place in the union, so one
        // write serves them all. It matches mMainWindow below.
        e.key.windowID = 1;
        events.push_back(e);
    }
    std::vector<Message> out;
    // Room for two messages per event, so that growing the vector does not disturb the timing.
    out.reserve(20000);
    for (auto _ : state) {
        // A new state each pass, so nothing carries over from the last one.
        SdlTranslateState translate;
        translate.mMainWindow = 1;
        out.clear();
        for (const SDL_Event& e : events)
            TranslateSdlEvent(e, translate, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events.size()));
}
BENCHMARK(TranslateInputBurst);

// Input as SDL gets it from the X server, pushed onto its queue, for the
// tests that drive a real window.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "desktop/Layout.h"

namespace qv::desktop {

// A left click at a point of the logical screen.
inline void pushClick(SDL_Window* window, Vec2 logical) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const Vec2 p = windowPointOf(w, h, logical);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(p.x);
        e.button.y = static_cast<int>(p.y);
        SDL_PushEvent(&e);
    }
}

// Typed text arrives in pieces of at most 31 bytes, cut between characters.
inline void pushText(SDL_Window* window, const std::string& utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        size_t n = std::min<size_t>(utf8.size() - i, sizeof(SDL_TextInputEvent::text) - 1);
        while (n > 0 && i + n < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
            --n;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(window);
        std::memcpy(e.text.text, utf8.data() + i, n);
        SDL_PushEvent(&e);
        i += n;
    }
}

inline void pushQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace qv::desktop

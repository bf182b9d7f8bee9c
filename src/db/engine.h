// The client library's entry points for db/*.cpp, and the turning of the engine's failures into db::Error.
#pragma once

#include "db/db.h"

#include <firebird/Interface.h>

#include <string>
#include <type_traits>

namespace db::engine {

Firebird::IMaster* master();
Firebird::IUtil* util();

constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetWin1252 = 53;
constexpr unsigned kMaxVarchar = 32765;

// Converts a failed status into db::Error with the engine's own message.
[[noreturn]] void raise(Firebird::IStatus* st);

// Runs a call with a throwing status wrapper and turns its failure into db::Error.
template <typename F> auto call(F&& f) {
    using namespace Firebird;
    IStatus* raw = master()->getStatus();
    ThrowStatusWrapper st(raw);
    try {
        if constexpr (std::is_void_v<decltype(f(&st))>) {
            f(&st);
            raw->dispose();
        } else {
            auto r = f(&st);
            raw->dispose();
            return r;
        }
    } catch (const FbException& e) {
        IStatus* copy = e.getStatus()->clone();
        raw->dispose();
        try {
            raise(copy);
        } catch (...) {
            copy->dispose();
            throw;
        }
    }
}

// Best effort for cleanup paths: errors are ignored.
template <typename F> void quietly(F&& f) {
    Firebird::IStatus* raw = master()->getStatus();
    Firebird::CheckStatusWrapper st(raw);
    f(&st);
    raw->dispose();
}

std::string upper(std::string s);

} // namespace db::engine

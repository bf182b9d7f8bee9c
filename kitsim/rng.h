#pragma once
// Reproducible choices for the simulator. The library's distributions differ between standard
// libraries, so the generator and every draw are our own: the same seed gives the same trip anywhere.

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace kitsim {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}

    // A generator of its own for one part of the work (a day, a document), so that adding draws in one
    // part never shifts the choices of another.
    static Rng derive(std::uint64_t seed, std::initializer_list<std::uint64_t> path) {
        std::uint64_t s = mix(seed ^ 0x6b697473696dULL);
        for (std::uint64_t p : path)
            s = mix(s ^ (p + 0x9e3779b97f4a7c15ULL));
        return Rng(s);
    }

    std::uint64_t next() {
        s_ += 0x9e3779b97f4a7c15ULL;
        return mix(s_);
    }
    // 0 .. n-1 (n > 0).
    int below(int n) {
        if (n <= 0) throw std::invalid_argument("Rng::below needs a positive bound");
        return static_cast<int>(next() % static_cast<std::uint64_t>(n));
    }
    // lo .. hi, both included.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True with probability num/den.
    bool chance(int num, int den) { return below(den) < num; }
    template <typename T> const T& pick(const std::vector<T>& items) {
        if (items.empty()) throw std::invalid_argument("Rng::pick from an empty list");
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }
    template <typename T> void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            const auto j = static_cast<std::size_t>(below(static_cast<int>(i)));
            std::swap(items[i - 1], items[j]);
        }
    }

private:
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::uint64_t s_;
};

} // namespace kitsim

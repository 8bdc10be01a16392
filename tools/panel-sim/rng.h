// A small deterministic random generator (splitmix64). The demo data must be the same on
// every machine and every run, so we avoid the standard distributions, whose output is
// allowed to differ between library implementations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [lo, hi], both included.
    int64_t range(int64_t lo, int64_t hi) {
        const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        return lo + static_cast<int64_t>(next() % span);
    }

    bool chance(int percent) { return range(0, 99) < percent; }

    template <typename T> const T& pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(range(0, static_cast<int64_t>(v.size()) - 1))];
    }

  private:
    uint64_t state_;
};

// Mixes several integers into one seed, so that each (channel, day) pair or similar gets
// its own independent sequence.
inline uint64_t seedOf(uint64_t a, uint64_t b = 0, uint64_t c = 0) {
    Rng r(a * 0x100000001B3ull ^ (b + 0x9E3779B9ull) * 0xC2B2AE3D27D4EB4Full ^
          (c + 7) * 0x165667B19E3779F9ull);
    r.next();
    return r.next();
}

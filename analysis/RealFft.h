#pragma once

#include <fftw3.h>

#include <cstddef>

// A real-to-complex transform of one size over FFTW's own buffers: fill input(), run(), read the
// size / 2 + 1 bins of output(). FFTW's planner may work on one thread at a time, whichever
// analysis asks, so every plan of the process is made and destroyed under one lock; running a
// plan needs none.
class RealFft {
public:
    // Raises std::bad_alloc when FFTW has no room for it. The input starts as silence.
    explicit RealFft(std::size_t size);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    std::size_t size() const { return m_size; }
    float* input() { return m_input; }
    const fftwf_complex* output() const { return m_output; }
    void run() { fftwf_execute(m_plan); }

private:
    void release();

    std::size_t m_size;
    float* m_input = nullptr;
    fftwf_complex* m_output = nullptr;
    fftwf_plan m_plan = nullptr;
};

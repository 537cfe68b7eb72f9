/*
 * Owns FFTW's two buffers and the plan over them, with release() giving them back for both the
 * destructor and a failed constructor.
 */
#include "analysis/RealFft.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace {

std::mutex& plannerLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

RealFft::RealFft(std::size_t size) : m_size(size) {
    m_input = fftwf_alloc_real(size);
    // Real input makes the other bins mirrored conjugates: 512 samples need only 257.
    m_output = fftwf_alloc_complex(size / 2 + 1);
    if (m_input && m_output) {
        const std::lock_guard lock(plannerLock());
        m_plan = fftwf_plan_dft_r2c_1d(static_cast<int>(size), m_input, m_output, FFTW_ESTIMATE);
    }
    if (!m_plan) {
        // The destructor does not run after a throw here.
        release();
        throw std::bad_alloc();
    }
    std::fill(m_input, m_input + size, 0.0f);
}

RealFft::~RealFft() {
    release();
}

void RealFft::release() {
    if (m_plan) {
        const std::lock_guard lock(plannerLock());
        fftwf_destroy_plan(m_plan);
    }
    fftwf_free(m_input);
    fftwf_free(m_output);
    m_plan = nullptr;
    m_input = nullptr;
    m_output = nullptr;
}

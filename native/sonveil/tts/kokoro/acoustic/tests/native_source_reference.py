"""Independent NumPy computation of the Kokoro v3 harmonic source, for the C++ tests.

usage: native_source_reference.py PARAMETERS.json F0.json WAVEFORM.f32 SPECTRUM.f32
Writes the waveform and the spectrum, computed in single precision, as raw little-endian floats.
"""
import json
import sys

import numpy as np

f32 = np.float32


def waveform(p, f0):
    n = f0.size
    weights = np.asarray(p["linear_weights"], dtype=f32)
    mix = np.full(300 * n, f32(p["linear_bias"]), dtype=f32)
    k = np.arange(300 * n, dtype=f32)
    x = (k + f32(0.5)) * f32(0.0033333334) - f32(0.5)
    x = np.maximum(np.minimum(x, f32(n - 1)), f32(0))
    i = x.astype(np.int64)
    i2 = np.minimum(n - 1, i + 1)
    a = x - i.astype(f32)
    voiced = (f0 > f32(10)).astype(f32)
    offset = (voiced * f32(0.003) + (f32(1) - voiced) * f32(0.033333335)) * f32(0.01)
    offset_k = np.repeat(offset, 300)
    voiced_k = np.repeat(voiced, 300)
    for h in range(1, 10):
        step = (f0 * f32(h)) / f32(24000)
        # 300 sequential single-precision additions per frame, then the mean.
        frame_sum = np.cumsum(np.repeat(step[:, None], 300, axis=1), axis=1, dtype=f32)[:, -1]
        mean = frame_sum / f32(300)
        phase = np.cumsum(mean.astype(np.float64)).astype(f32) * f32(6.283185) * f32(300)
        up = (f32(1) - a) * phase[i] + a * phase[i2]
        sine = np.sin(up)
        mix = mix + weights[h - 1] * (offset_k + voiced_k * (sine * f32(0.1)))
    return np.tanh(mix)


def spectrum(p, wave):
    n = wave.size
    frames = n // 5 + 1
    padded = np.concatenate([np.full(10, wave[0], f32), wave, np.full(10, wave[-1], f32)])
    idx = 5 * np.arange(frames)[None, :] + np.arange(20)[:, None]
    frame_matrix = padded[idx]
    basis = np.concatenate([np.asarray(p["real_basis"], f32).reshape(11, 20),
                            np.asarray(p["imag_basis"], f32).reshape(11, 20)])
    c = basis @ frame_matrix
    re = c[:11]
    im = c[11:].copy()
    im[0] = 0
    im[10] = 0
    magnitude = np.sqrt(re * re + im * im + f32(1e-14))
    phase = np.arctan2(im, re)
    return np.concatenate([magnitude, phase])


def main():
    p = json.load(open(sys.argv[1]))
    f0 = np.asarray(json.load(open(sys.argv[2])), dtype=f32)
    wave = waveform(p, f0).astype(f32)
    spec = spectrum(p, wave).astype(f32)
    wave.astype("<f4").tofile(sys.argv[3])
    spec.astype("<f4").ravel().tofile(sys.argv[4])


if __name__ == "__main__":
    main()

// Runs the original Silero VAD ONNX network with ONNX Runtime window by window, the way its
// authors run it: 512 new samples at 16 kHz with the 64 samples before them (zeros before the
// first window), the recurrent state carried from window to window.
//
//   node ort_windows.js MODEL.onnx SAMPLES.f32 OUT.f32 [THREADS]
//
// SAMPLES.f32: little-endian float32 samples. OUT.f32: per window 257 float32 values: the
// speech probability, then the hidden and the cell state after that window (128 each).
// Prints the seconds spent in inference on standard output. THREADS: intra-op threads (0 = all).
'use strict';
const fs = require('fs');
const ort = require('onnxruntime-node');

async function main() {
  const [modelPath, inPath, outPath, threadsArg] = process.argv.slice(2);
  if (!outPath) {
    console.error('usage: node ort_windows.js MODEL.onnx SAMPLES.f32 OUT.f32 [THREADS]');
    process.exit(2);
  }
  const threads = Number(threadsArg || 1);
  const session = await ort.InferenceSession.create(modelPath, {
    intraOpNumThreads: threads, interOpNumThreads: 1, executionMode: 'sequential',
  });
  const buf = fs.readFileSync(inPath);
  const samples = new Float32Array(buf.buffer, buf.byteOffset, Math.floor(buf.length / 4));
  const windows = Math.floor(samples.length / 512);
  const out = new Float32Array(windows * 257);
  let state = new ort.Tensor('float32', new Float32Array(2 * 128), [2, 1, 128]);
  const sr = new ort.Tensor('int64', BigInt64Array.from([16000n]), []);
  const frame = new Float32Array(576);
  let seconds = 0;
  for (let k = 0; k < windows; ++k) {
    frame.fill(0, 0, 64);
    if (k > 0) frame.set(samples.subarray(512 * k - 64, 512 * k), 0);
    frame.set(samples.subarray(512 * k, 512 * k + 512), 64);
    const input = new ort.Tensor('float32', frame.slice(), [1, 576]);
    const t0 = process.hrtime.bigint();
    const r = await session.run({ input, state, sr });
    seconds += Number(process.hrtime.bigint() - t0) / 1e9;
    out[257 * k] = r.output.data[0];
    out.set(r.stateN.data, 257 * k + 1);
    state = r.stateN;
  }
  fs.writeFileSync(outPath, Buffer.from(out.buffer));
  console.log(seconds.toFixed(6));
}

main().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});

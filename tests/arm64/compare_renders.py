#!/usr/bin/env python3
"""Every factory program rendered by the arm64 build against the amd64
build's render of the same input.

Each of the 18 programs is rendered twice by orva9-render, as a user runs
it: once by the amd64 renderer through the amd64 ORVA9.vst3 (the reference:
the amd64 sound is pinned to the bit by the GoldenOutput tests), once by the
arm64 renderer through the arm64 ORVA9.vst3 under qemu. Both write 32-bit
float WAV files of the same length (a fixed tail). The arm64 render may
differ from the reference by float rounding only: its worst difference per
program must stay below the limit (2e-5 of full scale, the bound the
engine's own aarch64 comparison uses), both renders must have the same
length and channel count, and the reference must sound (a silent pair would
compare equal and prove nothing). The worst difference per program is
printed for the record.

    compare_renders.py --reference-render R --reference-plugin P
                       --render R --plugin P --emulator "qemu-aarch64-static -L /"
                       --work DIR [--limit 2e-5] [--jobs N]
"""

import argparse
import array
import concurrent.futures
import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ardour"))
import wavfile  # noqa: E402

PROGRAMS = 18
RATE = 48000
# FREEZE loads in its clearing mode, which lets the input ring out at once;
# held and adding, it sounds, and the held sound is compared too.
EXTRA_SETTINGS = {11: ["decay=0.5"]}


def make_input(path):
    """Two seconds of stereo: noise bursts of falling length with silence
    between them (the reverbs' build-up, tails and the gated programs'
    edges), at a level that leaves the output limiter mostly alone, from the
    unit's own generator, so that the file is the same on every machine."""
    frames = 2 * RATE
    left, right = array.array("f", [0.0]) * frames, array.array("f", [0.0]) * frames
    seed = 2024
    start = 0
    for length in (9600, 4800, 2400, 1200, 600, 300):
        for i in range(start, min(frames, start + length)):
            seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
            left[i] = 0.4 * ((seed >> 8) * 2.0 ** -23 - 1.0)
            seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
            right[i] = 0.4 * ((seed >> 8) * 2.0 ** -23 - 1.0)
        start += length + RATE // 8
    wavfile.write(path, RATE, [left, right])


def render(command, plugin, program, source, target):
    sets = [a for s in EXTRA_SETTINGS.get(program, []) for a in ("--set", s)]
    args = command + ["--plugin", plugin, "--program", str(program)] + sets + [
        "--tail", "3", "--bits", "32", "--no-progress", "--quiet", source, target]
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{shlex.join(args)} exited {result.returncode}:\n{result.stdout}")
    return target


def program_names(command, plugin):
    out = subprocess.run(command + ["--plugin", plugin, "--list-programs"], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    names = [line.split(" ", 1)[1].strip() for line in out.splitlines() if line[:2].isdigit()]
    if len(names) != PROGRAMS:
        raise RuntimeError(f"{shlex.join(command)} lists {len(names)} programs, not {PROGRAMS}:\n{out}")
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reference-render", required=True)
    parser.add_argument("--reference-plugin", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--work", required=True)
    parser.add_argument("--limit", type=float, default=2e-5)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    source = os.path.join(args.work, "input.wav")
    make_input(source)
    reference = [args.reference_render]
    target = shlex.split(args.emulator) + [args.render]

    names = program_names(target, args.plugin)
    if names != program_names(reference, args.reference_plugin):
        print("FAIL: the two builds list different programs")
        return 1

    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for p in range(1, PROGRAMS + 1):
            jobs[p] = (pool.submit(render, reference, args.reference_plugin, p, source,
                                   os.path.join(args.work, f"amd64-{p:02d}.wav")),
                       pool.submit(render, target, args.plugin, p, source,
                                   os.path.join(args.work, f"arm64-{p:02d}.wav")))
        failures = 0
        print(f"arm64 renders against the amd64 renders: worst difference per program (full scale 1, limit {args.limit:g})")
        for p in range(1, PROGRAMS + 1):
            label = f"program {p:2d} {names[p - 1]:<9}"
            try:
                want_rate, want = wavfile.read(jobs[p][0].result())
                got_rate, got = wavfile.read(jobs[p][1].result())
            except (RuntimeError, ValueError) as e:
                print(f"  {label} FAIL: {e}")
                failures += 1
                continue
            problems = []
            if (got_rate, len(got)) != (want_rate, len(want)):
                problems.append(f"{got_rate} Hz x {len(got)} channels, the reference {want_rate} Hz x {len(want)}")
            elif any(len(g) != len(w) for g, w in zip(got, want)):
                problems.append(f"{len(got[0])} frames, the reference {len(want[0])}")
            worst, differing, peak, total = 0.0, 0, 0.0, 0
            if not problems:
                for g, w in zip(got, want):
                    total += len(w)
                    for a, b in zip(g, w):
                        d = abs(a - b)
                        if d > worst:
                            worst = d
                        if d != 0.0:
                            differing += 1
                        if abs(b) > peak:
                            peak = abs(b)
                if peak < 0.05:
                    problems.append(f"the reference peaks at {peak:.3g}: the program must sound for the comparison to mean anything")
                if not worst < args.limit:
                    problems.append(f"worst difference {worst:.3g} is not below {args.limit:g}")
            print(f"  {label} worst {worst:.3g}, {differing} of {total} samples differ, peak {peak:.3f}"
                  + "".join(f"\n    FAIL: {m}" for m in problems))
            failures += 1 if problems else 0
    print(f"renders: {PROGRAMS - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

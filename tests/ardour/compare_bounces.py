#!/usr/bin/env python3
"""Ardour's bounces through ORVA9 against orva9-render, to the bit.

An instance in Ardour lives from its start (insertion, or the session load
that created it) to its last bounce: whole engine periods of silence while
Ardour idles, then each bounce (silence, the input where the region lies,
silence). The modulated programs sound different for every length of that
silence, so each bounce is compared with a replay of the instance's whole
life through orva9-render (same program, same settings): silence, the input
at each bounce's place, silence. Where the input lies in the bounces (the
same place in each: the region does not move) is found from the first
non-zero sample of the instance's first bounce, which starts in silence. How many periods Ardour ran the plug-in
before a bounce is known from the engine's sample counter to within a period
or two (a reopened session's plug-ins run a few periods before the counter
starts: the manifest says how many it may miss), and a loaded program takes over at the end of the block it was
loaded in (a block is an engine period, in a bounce too): a program whose
modulators the previous one did not run (CHORUS after AMBIENCE) starts them
a period or two after the instance started, possibly inside the bounce. So
each whole number of periods from two before the bounce to the counter's
bound is tried; one must give exactly Ardour's bounce.

    compare_bounces.py --manifest M --input in.wav --render orva9-render
                       --plugin ORVA9.vst3 --period N --work DIR
"""

import argparse
import array
import concurrent.futures
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wavfile  # noqa: E402

# orva9-render runs 0.25 s of silence before the first sample of its input.
RENDER_PREROLL_SECONDS = 0.25


def first_nonzero(channels):
    found = [next((i for i, v in enumerate(c) if v != 0.0), None) for c in channels]
    found = [i for i in found if i is not None]
    return min(found) if found else None


def read_manifest(path):
    instances = {}
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "instance":
                instances[fields[1]] = {"name": fields[1], "a0": int(fields[2]), "a1": int(fields[3]),
                                        "unseen": int(fields[4]), "bounces": []}
            elif fields[0] == "bounce":
                name, fmt, what, label, sets, length, b0, b1, left, right = fields[1:]
                instances[name]["bounces"].append({
                    "format": fmt, "what": what, "label": label,
                    "sets": [s for s in sets.split("|") if s], "length": int(length),
                    "b0": int(b0), "b1": int(b1), "files": (left, right)})
    return [i for i in instances.values() if i["bounces"]]


class Replay:
    def __init__(self, args, rate, source):
        self.args, self.rate, self.source = args, rate, source
        self.preroll = round(RENDER_PREROLL_SECONDS * rate)

    def render(self, tag, bounce, placements, length):
        """orva9-render's output for a life of `length` samples with the input at
        `placements`, one sequence per channel, indexed from the end of its pre-roll."""
        frames = length - self.preroll
        life = [array.array("f", bytes(4 * frames)) for _ in range(2)]
        for at in placements:
            at -= self.preroll
            for c in range(2):
                n = min(len(self.source[c]), frames - at)
                life[c][at:at + n] = array.array("f", self.source[c][:n])
        life_path = os.path.join(self.args.work, tag + "-life.wav")
        out_path = os.path.join(self.args.work, tag + "-orva9-render.wav")
        wavfile.write(life_path, self.rate, life)
        cmd = [self.args.render, "--quiet", "--plugin", self.args.plugin, "--tail", "0", "--bits", "32"]
        if bounce["label"]:
            cmd += ["--program", bounce["label"]]
        for s in bounce["sets"]:
            cmd += ["--set", s]
        subprocess.run(cmd + [life_path, out_path], check=True)
        _, out = wavfile.read(out_path)
        os.remove(life_path)
        return out


def expected_part(ardour, ref, start, preroll):
    """The replay's samples (its first is life sample `preroll`) for a bounce
    that starts at life sample `start`."""
    parts = []
    for c in range(2):
        n = len(ardour[c])
        # Before the replay's first sample the plug-in ran silence.
        skip = min(n, max(0, preroll - start))
        parts.append(array.array("f", bytes(4 * skip)) + ref[c][start + skip - preroll:start + n - preroll])
    return parts


def differences(ardour, expected):
    """count, first, largest, total"""
    count, first, largest, total = 0, None, 0.0, 0
    for c in range(2):
        n = len(ardour[c])
        total += n
        for i in range(n):
            w = expected[c][i] if i < len(expected[c]) else float("nan")
            if ardour[c][i] != w:
                count += 1
                first = i if first is None or i < first else first
                largest = max(largest, abs(ardour[c][i] - w)) if w == w else float("inf")
    return count, first, largest, total


def check_instance(replay, inst, period):
    lines, ok = [], True
    nz_input = first_nonzero(replay.source)
    starts, placements, previous, lead = [], [], None, None
    for k, b in enumerate(inst["bounces"]):
        tag = f"{b['format']} {inst['name']} {b['what']}"
        ardour = [wavfile.read(p)[1][0] for p in b["files"]]
        if lead is None:
            nz = first_nonzero(ardour)
            if nz is None:
                lines.append(f"FAIL {tag}: Ardour's bounce is silent")
                ok = False
                break
            lead = nz - nz_input  # silence in the bounce before the input
        if previous is None:
            # Whole periods since the instance started, up to the counter's
            # bound and the periods it may not have seen.
            base, nominal = 0, b["b0"] - inst["a1"]
            gaps = range(-2 * period, b["b1"] - inst["a0"] + (2 + inst["unseen"]) * period, period)
        else:
            # Between two bounces: the counter's bound, and down to none (on a
            # busy machine the engine counts periods in which it ran no plug-in).
            base, nominal = starts[-1] + previous["length"], b["b0"] - previous["b1"]
            gaps = range(0, b["b1"] - previous["b0"] + 2 * period, period)
        # The counter's own reading first, then the others nearest to it.
        gaps = sorted(gaps, key=lambda g: abs(g - nominal))
        tried = []
        for gap in gaps:
            start = base + gap
            if start + lead < replay.preroll:
                continue
            ref = replay.render(f"{b['format']}-{inst['name']}-{k + 1}", b, placements + [start + lead], start + b["length"])
            expected = expected_part(ardour, ref, start, replay.preroll)
            tried.append((start, expected))
            if expected == ardour:
                break
        else:
            if not tried:
                lines.append(f"FAIL {tag}: the input lies {lead} samples into the bounce, too early for orva9-render's pre-roll")
                ok = False
                break
            # None equal: the closest start, for the report.
            tried = [min(tried, key=lambda t: differences(ardour, t[1])[0])]
        start, expected = tried[-1]
        count, first, largest, total = differences(ardour, expected)
        starts.append(start)
        placements.append(start + lead)
        previous = b
        if start >= 0:
            silence = f"the unit ran {start} samples before the bounce, the input lies {lead} into it"
        else:
            silence = f"the program took over {-start} samples into the bounce, the input lies {lead} into it"
        if count == 0:
            lines.append(f"PASS {tag}: equal to orva9-render to the bit ({total} samples; {silence})")
        else:
            ok = False
            lines.append(f"FAIL {tag}: differs from orva9-render in {count} of {total} samples, "
                         f"from {1000.0 * (first - lead) / replay.rate:.1f} ms after the input on, by up to {largest:.6g} "
                         f"(the closest of {len(gaps)} starts tried: {silence})")
    return ok, lines


def main():
    ap = argparse.ArgumentParser()
    for opt in ("--manifest", "--input", "--render", "--plugin", "--work"):
        ap.add_argument(opt, required=True)
    ap.add_argument("--period", type=int, required=True)
    args = ap.parse_args()
    rate, source = wavfile.read(args.input)
    replay = Replay(args, rate, source)
    instances = read_manifest(args.manifest)
    if not instances:
        sys.exit("the manifest lists no bounce")
    workers = int(os.environ.get("ORVA9_ARDOUR_JOBS", os.cpu_count() or 2))
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        results = list(pool.map(lambda inst: check_instance(replay, inst, args.period), instances))
    failed = 0
    for ok, lines in results:
        failed += not ok
        for line in lines:
            print(line)
    print(f"{len(instances) - failed} of {len(instances)} instances sound as orva9-render renders them")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

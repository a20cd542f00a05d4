#!/usr/bin/env bash
# Runs the chain's output pins and lists the cases closest to their -100 dB limit.
#   scripts/pin-margins.sh [build dir, default build/release] [how many, default 8]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
xml="$(mktemp)"
"$build/tests/test_effects" --gtest_filter='*ChainOutputPin*' --gtest_output="xml:$xml" >/dev/null || true
python3 - "$xml" "${2:-8}" <<'PY'
import re, sys
s = open(sys.argv[1]).read()
cases = re.findall(r'<testcase name="([^"]*)".*?worst_db" value="([^"]*)"', s, re.S)
cases.sort(key=lambda c: -float(c[1]))
for name, db in cases[: int(sys.argv[2])]:
    print(f"{float(db):8.1f} dB  {name}")
PY
rm -f "$xml"

#!/usr/bin/env bash
# The clang build of the fuzz targets, kept from rotting unseen (CTest `FuzzClangBuild`):
# configures the `fuzz-check` preset (the `fuzz` preset's clang, -Werror, ASan, UBSan and
# libFuzzer settings, folder build/fuzz-check), builds every fuzz target there, then runs
# each over its stored corpus once, under the sanitizers and libFuzzer's leak check. It does
# not mutate (scripts/fuzz does): the same sources and corpus give the same verdict.
# Crashing inputs go to build/fuzz-check/artifacts/.
# Usage: fuzz/check_clang_build.sh
# Exit status: 0 all built and ran clean, 1 a build error or a finding, 77 (CTest: skipped)
# where clang is not installed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "clang is not installed: the clang build is not checked"
  exit 77
fi

cd "$root"
build="build/fuzz-check"
mkdir -p "$build"
targets=()
for source in fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done

# The compiler launcher (ccache) comes from CMAKE_<LANG>_COMPILER_LAUNCHER in the
# environment at the first configure; the folder keeps it after that.
started=$SECONDS
if ! cmake --preset fuzz-check >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"
  echo "FAILED: configuring the clang build"
  exit 1
fi
if ! cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"; then
  echo "FAILED: the clang build of the fuzz targets"
  exit 1
fi
echo "configured and built in $((SECONDS - started)) s"

artifacts="$build/artifacts"
mkdir -p "$artifacts"
failed=()
for target in "${targets[@]}"; do
  corpus="fuzz/corpus/$target"
  log="$build/$target.log"
  start=$SECONDS
  if ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/fuzz/$target" -runs=0 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$target-" "$corpus" >"$log" 2>&1; then
    echo "$target: $(find "$corpus" -type f | wc -l) stored inputs replayed in $((SECONDS - start)) s, no findings"
  else
    tail -n 60 "$log"
    echo "$target: FINDING (see $log and $artifacts/$target-*)"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all in $((SECONDS - started)) s"

#!/usr/bin/env bash
# CI must stop, and fail, at the first step that fails. Runs .ci/run in a
# scratch copy of the project with stand-ins for the build tools, each
# case making one step fail, and checks that the run failed and that the
# step after it never began.
#
#   tests/ci/ci_run_test.sh
set -uo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A stand-in prints what it was asked and fails when its arguments hold
# the text in $FAIL_ON (set by each case); a $FAIL_ON that ends in "$"
# must end the command.
mkdir -p "$scratch/tools"
cat >"$scratch/fails" <<'FAILS'
fails() {
  [ -n "${FAIL_ON:-}" ] || return 1
  if [[ "$FAIL_ON" == *'$' ]]; then [[ "$*" == *"${FAIL_ON%'$'}" ]]; else [[ "$*" == *"$FAIL_ON"* ]]; fi
}
FAILS
for tool in cmake ctest cpack make g++ clang++ man apt-get dpkg emcmake npm; do
  cat >"$scratch/tools/$tool" <<STANDIN
#!/usr/bin/env bash
source "$scratch/fails"
echo "ran: $tool \$*"
fails "$tool \$*" && exit 1
exit 0
STANDIN
  chmod +x "$scratch/tools/$tool"
done
# The install puts the program and its page in place; the program converts
# by making its backup and appending a byte.
cat >"$scratch/tools/cmake" <<STANDIN
#!/usr/bin/env bash
source "$scratch/fails"
STANDIN
cat >>"$scratch/tools/cmake" <<'STANDIN'
echo "ran: cmake $*"
fails "cmake $*" && exit 1
if [ "${1:-}" = --install ] && [ -z "${INSTALL_NOTHING:-}" ]; then
  mkdir -p "$4/bin" "$4/share/man/man1"
  printf '#!/bin/sh\n' >"$4/bin/rfretune"
  chmod +x "$4/bin/rfretune"
  : >"$4/share/man/man1/rfretune.1"
  if [ -z "${NO_PAGE:-}" ]; then
    mkdir -p "$4/share/rfretune"
    cp build-web/rfretune.html "$4/share/rfretune/"
  fi
fi
# A configured build folder with no test in it, for the real ctest.
if [ "${1:-}" = -S ] && [ -n "${NO_TESTS:-}" ]; then
  mkdir -p "$4"
  : >"$4/CTestTestfile.cmake"
fi
exit 0
STANDIN
cat >"$scratch/tools/rfretune" <<'STANDIN'
#!/usr/bin/env bash
echo "ran: rfretune $*"
[ "$1" = --version ] && exit 0
cp "$1" "$1.bak"
printf x >>"$1"
STANDIN
chmod +x "$scratch/tools/cmake" "$scratch/tools/rfretune"
# The package's page, beside the program's folder.
mkdir -p "$scratch/share/rfretune"
printf 'page' >"$scratch/share/rfretune/rfretune.html"

# case | the step that fails | the step that must not begin (empty: none
# fails, and the run must pass to its end)
cases=(
  "nothing fails||"
  "page's tests not installed|npm ci|== The page, built first"
  "page configure fails|emcmake cmake -S . -B build-web|== README test command"
  "page build fails|cmake --build build-web -j2|== README test command"
  "small page build fails|cmake --build build-web-small|== README test command"
  "configure fails|cmake -S . -B build$|== Release build"
  "build fails|cmake --build build -j2|== Release build"
  "tests fail|ctest --test-dir build |== Release build"
  "no test found||== Release build"
  "release build fails|cmake --build build-release|== Manual page"
  "release tests fail|ctest --test-dir build-release|== The page:"
  "page's tests fail|tools/check-page|== Edit plans"
  "spreadsheet check fails|tools/check-spreadsheet|== Manual page"
  "nothing installed||ran: cpack"
  "page not installed||ran: cpack"
  "package not made|cpack -G DEB|ran: dpkg -i"
  "sanitizer build fails|cmake --build build-sanitize|== Fuzzing"
  "fuzzing fails|tools/fuzz|== Windows"
)

passed=0
failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name fail_on must_not_begin <<<"$row"
  work="$scratch/project"
  rm -rf "$work"
  mkdir -p "$work/.ci" "$work/tools"
  cp "$source_root/.ci/run" "$work/.ci/run"
  cp "$source_root/README.md" "$work/README.md"
  printf '#!/usr/bin/env bash\necho "ran: tools/fuzz"\n' >"$work/tools/fuzz"
  printf '#!/usr/bin/env bash\necho "ran: tools/ci-windows"\n' >"$work/tools/ci-windows"
  printf '#!/usr/bin/env bash\necho "ran: tools/check-spreadsheet"\n' >"$work/tools/check-spreadsheet"
  printf '#!/usr/bin/env bash\necho "ran: tools/check-page $*"\n' >"$work/tools/check-page"
  chmod +x "$work/tools/fuzz" "$work/tools/ci-windows" "$work/tools/check-spreadsheet" \
    "$work/tools/check-page"
  mkdir -p "$work/build-web" "$work/tests/web"
  printf 'page' >"$work/build-web/rfretune.html"
  mkdir -p "$work/build-release/demo"
  : >"$work/build-release/rfretune.1"
  printf 'demo' >"$work/build-release/demo/radio.910"
  if [ "$fail_on" = tools/fuzz ]; then printf 'exit 1\n' >>"$work/tools/fuzz"; fi
  if [ "$fail_on" = tools/check-spreadsheet ]; then
    printf 'exit 1\n' >>"$work/tools/check-spreadsheet"
  fi
  if [ "$fail_on" = tools/check-page ]; then printf 'exit 1\n' >>"$work/tools/check-page"; fi
  standins="$scratch/tools"
  no_tests=
  install_nothing=
  no_page=
  if [ "$name" = "no test found" ]; then
    standins="$scratch/no-ctest"  # the real ctest, in a build folder without tests
    rm -rf "$standins"
    cp -r "$scratch/tools" "$standins"
    rm "$standins/ctest"
    no_tests=1
  fi
  [ "$name" = "nothing installed" ] && install_nothing=1
  [ "$name" = "page not installed" ] && no_page=1
  output=$(cd "$work" && FAIL_ON="$fail_on" NO_TESTS="$no_tests" INSTALL_NOTHING="$install_nothing" \
    NO_PAGE="$no_page" PATH="$standins:$PATH" bash .ci/run </dev/null 2>&1)
  status=$?
  if [ -z "$must_not_begin" ] && [ "$status" -eq 0 ] && [[ "$output" == *"ran: tools/ci-windows"* ]]; then
    passed=$((passed + 1))
    echo "ok: $name: CI passed to its end"
  elif [ -n "$must_not_begin" ] && [ "$status" -ne 0 ] && [[ "$output" != *"$must_not_begin"* ]] &&
    [[ -z "$fail_on" || "$output" == *"ran: ${fail_on%'$'}"* ]]; then
    passed=$((passed + 1))
    echo "ok: $name: CI failed (status $status) before \"$must_not_begin\""
  else
    failed=$((failed + 1))
    echo "FAILED: $name: CI ended with status $status; its output:"
    echo "$output" | sed 's/^/    /'
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# The lookup by which setup finds the Debian revision that carries Dear ImGui's
# tarball, read against a small Sources index.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
find=$here/../../scripts/find-source-revision
tarball=looking-glass_0+b7+ds1.orig.tar.xz
sha=c61e48678f40caa9ac55e8d0b8b68a143e9fb0bd7c5f852c9f1d82d3c2dfbe74
failed=0
expect() {
  local what=$1 expected=$2 got
  got=$("$find" "${@:3}" <"$here/sources.txt")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $what: expected '$expected', got '$got'" >&2
    failed=1
  fi
}
# The record whose tarball has the sha256, whatever the order of its fields;
# not the newer revision whose tarball of the same name differs.
expect "the revision carrying the tarball" 0+b7+ds1-2 "$tarball" "$sha"
expect "a sha256 no record lists" "" "$tarball" 3333333333333333333333333333333333333333333333333333333333333333
expect "a name no record lists" "" looking-glass_0+b8.orig.tar.xz "$sha"
# An MD5 line with the tarball's name is no match for its sha256.
expect "a checksum from Files only" "" "$tarball" c74df7c464ae4490605e100fe7e906f8
exit $failed

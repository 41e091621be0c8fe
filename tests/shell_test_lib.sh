# Sourced by the tests written in shell: a temporary folder $top, removed when the
# test ends however it ends, and fail, which says why and ends the test.
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

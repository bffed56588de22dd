#!/usr/bin/env bash
# Runs the command in a pseudo-terminal of its own (script of util-linux)
# and ends with its exit code: under Wine a program gets a console there.
#
#   im_terminal.sh <program> <arguments>...
set -euo pipefail
exec script -qec "$(printf '%q ' "$@")" /dev/null </dev/null

#!/bin/sh
# Stands in for xdg-open in the smoke test: notes each call beside itself
# and opens nothing.
printf '%s\n' "$*" >> "$(dirname "$0")/xdg-open.calls"
exit 0

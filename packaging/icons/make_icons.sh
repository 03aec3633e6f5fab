#!/bin/sh
# Renders the application icon's PNG sizes from the SVG (needs librsvg2-bin);
# the PNGs are committed beside the SVG.
set -e
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" org.kelvo.Kelvo.svg -o "org.kelvo.Kelvo-$size.png"
done

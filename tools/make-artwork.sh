#!/usr/bin/env bash
# Draws Tarnelo's artwork with ImageMagick 6 (`convert`) and writes it into assets/:
#   tray-normal.ico, tray-blink.ico   tray icons (one 32×32 image, 32 bits per pixel)
#   background.jpg                    built-in window background, 425×315
#   button-query.png                  page button 查询窗口, 256×256
#   button-settings.png               page button 设置, 128×128
#   button-tutorial.png               page button 使用教程, 512×512
#   progress.gif                      query progress, 190×14, four looping frames
#   tarnelo-{16,32,48,64,256}.png     the program's icon; tarnelo.ico holds 16/32/48/256
#
# Everything is drawn from the shapes below, with no randomness and no timestamps in
# the files, so running the script again gives the same bytes.
#
# Usage: tools/make-artwork.sh [output-folder] [--preview sheet.png]
#   --preview also draws a contact sheet: the page buttons at 72×72 with their captions,
#   the tray icons on a light and a dark taskbar, the progress frames and the background.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=$here/../assets
preview=
while [ $# -gt 0 ]; do
    case $1 in
        --preview) preview=$2; shift 2 ;;
        *) out=$1; shift ;;
    esac
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One thread: the pixels do not depend on the machine's core count.
export MAGICK_THREAD_LIMIT=1

cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

# --- Palette: kraft parcels, calm teal, slate and amber -------------------------------

kraft_top='#EBC491' kraft_left='#D29A5C' kraft_right='#A9713D'
kraft_tape='#F6E7C8' kraft_tape_side='#E9D3A8' kraft_line='#5C3A1E'
teal_top='#8FE3D3' teal_left='#2FB5A0' teal_right='#1A8575'
teal_tape='#FFFFFF' teal_tape_side='#E6F7F3' teal_line='#0C4A42'
coral='#E76F51' coral_dark='#B8472E'

# --- Shapes (MVG, drawn with `convert -draw`) ------------------------------------------

# A parcel box seen from above at a corner, on a 256×256 grid: top face, two side
# faces, a strip of tape over the top and down the left face, and a dark outline.
# Arguments: top left right tape tape-side outline.
parcel_box() {
    cat <<MVG
push graphic-context
stroke-linejoin round
stroke '$6'
stroke-width 10
fill '$2'
polygon 28,78 128,128 128,236 28,186
fill '$3'
polygon 128,128 228,78 228,186 128,236
fill '$1'
polygon 128,28 228,78 128,128 28,78
stroke none
fill '$4'
polygon 66,97 88,108 190,57 168,46
fill '$5'
polygon 66,97 88,108 88,218 66,207
stroke '$6'
fill none
polygon 28,78 128,128 128,236 28,186
polygon 128,128 228,78 228,186 128,236
polygon 128,28 228,78 128,128 28,78
pop graphic-context
MVG
}

kraft_box() {
    parcel_box "$kraft_top" "$kraft_left" "$kraft_right" "$kraft_tape" "$kraft_tape_side" \
        "$kraft_line"
}

# The rounded tile behind the page buttons and the program icon, on a 512×512 grid,
# shaded from $1 at the top to $2 at the bottom. The gradient is named 'tile' so that
# shapes drawn later can cut "holes" by filling with it again.
tile() {
    cat <<MVG
push defs
push gradient 'tile' linear 0,24 0,488
stop-color '$1' 0
stop-color '$2' 1
pop gradient
pop defs
push graphic-context
fill 'url(#tile)'
roundrectangle 24,24 488,488 100,100
stroke '$3'
stroke-width 6
fill none
roundrectangle 27,27 485,485 97,97
pop graphic-context
MVG
}

# A map pin with a white dot, its tip at ($1,$2), $3 units tall.
map_pin() {
    awk -v x="$1" -v y="$2" -v h="$3" -v fill="$4" -v line="$5" 'BEGIN {
        r = h * 0.34; cy = y - h + r
        printf "push graphic-context\nstroke \"%s\"\nstroke-width %.1f\nstroke-linejoin round\n", line, h * 0.045
        printf "fill \"%s\"\n", fill
        printf "path \"M %.1f,%.1f C %.1f,%.1f %.1f,%.1f %.1f,%.1f A %.1f,%.1f 0 1,1 %.1f,%.1f C %.1f,%.1f %.1f,%.1f %.1f,%.1f Z\"\n",
            x, y, x - r * 0.35, y - h * 0.28, x - r, cy + r * 0.55, x - r, cy,
            r, r, x + r, cy,
            x + r, cy + r * 0.55, x + r * 0.35, y - h * 0.28, x, y
        printf "stroke none\nfill white\ncircle %.1f,%.1f %.1f,%.1f\npop graphic-context\n", x, cy, x + r * 0.42, cy
    }'
}

# A gear outline as one polygon: centre, tip radius, root radius, tooth count.
gear_polygon() {
    awk -v cx="$1" -v cy="$2" -v R="$3" -v r="$4" -v n="$5" 'BEGIN {
        pi = atan2(0, -1); w = 2 * pi / n; s = "polygon"
        for (i = 0; i < n; i++) {
            a = w * i - pi / 2
            s = s sprintf(" %.1f,%.1f", cx + r * cos(a - 0.26 * w), cy + r * sin(a - 0.26 * w))
            s = s sprintf(" %.1f,%.1f", cx + R * cos(a - 0.15 * w), cy + R * sin(a - 0.15 * w))
            s = s sprintf(" %.1f,%.1f", cx + R * cos(a + 0.15 * w), cy + R * sin(a + 0.15 * w))
            s = s sprintf(" %.1f,%.1f", cx + r * cos(a + 0.26 * w), cy + r * sin(a + 0.26 * w))
            for (k = 1; k <= 3; k++) {
                b = a + 0.26 * w + k * 0.48 * w / 4
                s = s sprintf(" %.1f,%.1f", cx + r * cos(b), cy + r * sin(b))
            }
        }
        print s
    }'
}

# Renders MVG from standard input onto a transparent square of $1 pixels, drawn at
# twice the size and reduced, for smooth edges. The MVG uses a $2-unit grid. The
# reduction rings faintly past the edges; that haze is cut so corners stay clear.
render_square() {
    local size=$1 grid=$2 file=$3
    local big=$((size * 2))
    local scale
    scale=$(awk -v b="$big" -v g="$grid" 'BEGIN { printf "%.6f", b / g }')
    convert -size "${big}x${big}" xc:none -draw "affine $scale,0,0,$scale,0,0
$(cat)" -filter Lanczos -resize "${size}x${size}" \
        -channel A -level 1%,100% +channel "$file"
}

# PNG with alpha, without the time chunks that would change on every run.
save_png() {
    convert "$1" -strip -define png:exclude-chunks=date,time "PNG32:$2"
}

# --- Tray icons ----------------------------------------------------------------------

# The box fills the 32×32 square; the blink icon is the same box lit in teal, so the
# icon keeps its place and shape and only its colour pulses.
tray_icon() {
    {
        echo "affine 1.14,0,0,1.14,-18,-24"
        parcel_box "$@"
    } | {
        convert -size 256x256 xc:none -draw "$(cat)" -filter Triangle -resize 32x32 \
            "$work/tray.png"
    }
}

save_ico() {
    convert "$1" -alpha set "ICO:$2"
    local size bits
    size=$(stat -c %s "$2")
    bits=$(od -An -tu2 -j36 -N2 "$2" | tr -d ' ')
    if [ "$size" != 4286 ] || [ "$bits" != 32 ]; then
        echo "make-artwork: $2 is $size bytes at $bits bits per pixel, not 4286 at 32" >&2
        exit 1
    fi
}

tray_icon "$kraft_top" "$kraft_left" "$kraft_right" "$kraft_tape" "$kraft_tape_side" "$kraft_line"
save_ico "$work/tray.png" "$out/tray-normal.ico"
tray_icon "$teal_top" "$teal_left" "$teal_right" "$teal_tape" "$teal_tape_side" "$teal_line"
save_ico "$work/tray.png" "$out/tray-blink.ico"

# --- Page buttons ----------------------------------------------------------------------
# The picture sits in the upper two thirds of each tile; the lower third stays plain
# and dark enough for the button's white caption.

# 查询窗口: a parcel under a magnifying glass.
{
    tile '#45BCA9' '#1F7D70' '#1A6A60'
    echo "push graphic-context"
    echo "affine 0.95,0,0,0.95,104,44"
    kraft_box
    echo "pop graphic-context"
    cat <<MVG
push graphic-context
stroke white
stroke-width 26
fill 'rgba(255,255,255,0.30)'
circle 318,214 318,284
stroke-linecap round
stroke-width 38
line 370,266 414,310
pop graphic-context
MVG
} | render_square 256 512 "$work/query.png"
save_png "$work/query.png" "$out/button-query.png"

# 设置: a gear with a small parcel at its hub.
{
    tile '#6C9DC8' '#3A6894' '#30597F'
    gear_polygon 256 196 142 112 8 | sed 's/^/fill white\nstroke none\n/'
    cat <<MVG
fill 'url(#tile)'
circle 256,196 256,262
push graphic-context
affine 0.42,0,0,0.42,202,140
MVG
    kraft_box
    echo "pop graphic-context"
} | render_square 128 512 "$work/settings.png"
save_png "$work/settings.png" "$out/button-settings.png"

# 使用教程: an open book with a play button.
{
    tile '#F1B466' '#C8742F' '#AE6227'
    cat <<MVG
push graphic-context
stroke none
fill '#9A5322'
path 'M 256,168 C 214,140 156,132 96,142 L 96,336 C 156,326 214,334 256,362 C 298,334 356,326 416,336 L 416,142 C 356,132 298,140 256,168 Z'
fill white
path 'M 252,150 C 212,122 158,114 108,124 L 108,316 C 158,306 212,314 252,342 Z'
fill '#F4EEE6'
path 'M 260,150 C 300,122 354,114 404,124 L 404,316 C 354,306 300,314 260,342 Z'
stroke '#E3C9A8'
stroke-width 10
stroke-linecap round
fill none
path 'M 140,166 C 172,162 204,166 228,178'
path 'M 140,206 C 172,202 204,206 228,218'
path 'M 140,246 C 172,242 204,246 228,258'
pop graphic-context
push graphic-context
stroke white
stroke-width 12
fill '#2A9D8F'
circle 344,262 344,330
stroke none
fill white
polygon 324,226 324,298 384,262
pop graphic-context
MVG
} | render_square 512 512 "$work/tutorial.png"
save_png "$work/tutorial.png" "$out/button-tutorial.png"

# --- The program's icon ----------------------------------------------------------------

icon_mvg() {
    tile '#3AAE9C' '#1D6A6E' '#175A5D'
    echo "push graphic-context"
    echo "affine 1.30,0,0,1.30,86,106"
    kraft_box
    echo "pop graphic-context"
    map_pin 372 196 170 "$coral" "$coral_dark"
}
icon_mvg | render_square 256 512 "$work/icon-256.png"
save_png "$work/icon-256.png" "$out/tarnelo-256.png"
for size in 64 48 32; do
    icon_mvg | render_square "$size" 512 "$work/icon-$size.png"
    save_png "$work/icon-$size.png" "$out/tarnelo-$size.png"
done
# At 16 pixels the pin would be a smudge: the box alone on the tile.
{
    tile '#3AAE9C' '#1D6A6E' '#175A5D'
    echo "affine 1.62,0,0,1.62,48,36"
    kraft_box
} | render_square 16 512 "$work/icon-16.png"
save_png "$work/icon-16.png" "$out/tarnelo-16.png"
convert "$work/icon-16.png" "$work/icon-32.png" "$work/icon-48.png" "$work/icon-256.png" \
    -alpha set "ICO:$out/tarnelo.ico"

# --- Progress animation ----------------------------------------------------------------
# Parcels ride a belt from left to right inside a rounded track. Each frame moves them
# by a quarter of their spacing, so the four frames loop without a jump. GIF has no
# partial transparency, so the track's outline is cut without smoothing.

period=24
step=$((period / 4))
track_mask="$work/track-mask.png"
convert -size 190x14 xc:black +antialias -fill white -draw "roundrectangle 0,0 189,13 6,6" \
    "$track_mask"
frames=()
for k in 0 1 2 3; do
    mvg="fill '#DDEFEA'
rectangle 0,0 189,13
fill '#BFE0D8'
rectangle 0,11 189,13
"
    for ((x = k * step - period; x < 190; x += period)); do
        mvg+="stroke '#7A4E27'
stroke-width 1
fill '$kraft_left'
rectangle $((x + 4)),3 $((x + 14)),10
stroke none
fill '$kraft_top'
rectangle $((x + 5)),4 $((x + 13)),5
fill '$kraft_tape'
rectangle $((x + 9)),4 $((x + 9)),9
"
    done
    mvg+="stroke '#2B8A7E'
stroke-width 1
fill none
roundrectangle 0,0 189,13 6,6
"
    convert -size 190x14 xc:none -draw "$mvg" "$track_mask" -alpha off \
        -compose CopyOpacity -composite "$work/frame-$k.png"
    frames+=("$work/frame-$k.png")
done
convert -dispose Background -delay 12 "${frames[@]}" -loop 0 -dither None "GIF:$out/progress.gif"

# --- Background ------------------------------------------------------------------------
# A pale map: soft light, a faint street grid, a dashed route between two pins and a
# delivery van at the foot of the route. Quiet enough for lists and text on top.

bw=850 bh=630
grid=""
for ((x = 35; x < bw; x += 70)); do grid+="line $x,0 $x,$bh
"; done
for ((y = 35; y < bh; y += 70)); do grid+="line 0,$y $bw,$y
"; done
convert -size "${bw}x${bh}" xc: \
    -sparse-color Barycentric "0,0 #DCEEEA  $bw,0 #EAF3F6  0,$bh #F4EFE5  $bw,$bh #F8F0E2" \
    \( -size "${bw}x${bh}" xc:none -fill 'rgba(255,255,255,0.55)' \
       -draw "circle 700,120 700,270" -draw "circle 120,540 120,650" -draw "circle 430,330 430,380" \
       -blur 0x24 \) -composite \
    \( -size "${bw}x${bh}" xc:none -stroke 'rgba(42,157,143,0.10)' -strokewidth 2 -draw "$grid" \) \
    -composite \
    \( -size "${bw}x${bh}" xc:none -draw "
push graphic-context
stroke 'rgba(255,255,255,0.70)'
stroke-width 18
fill none
path 'M -20,250 C 200,210 380,300 560,250 C 700,212 780,240 870,220'
path 'M 560,-20 C 520,160 620,330 600,650'
pop graphic-context
push graphic-context
stroke 'rgba(38,70,83,0.30)'
stroke-width 6
stroke-linecap round
stroke-dasharray 2,22
fill none
path 'M 150,470 C 250,380 300,470 420,380 C 540,290 520,190 690,150'
pop graphic-context
$(map_pin 150 472 70 'rgba(231,111,81,0.75)' 'rgba(184,71,46,0.75)')
$(map_pin 690 152 86 'rgba(42,157,143,0.80)' 'rgba(31,125,112,0.80)')
" \) -composite \
    \( -size "${bw}x${bh}" xc:none -draw "
push graphic-context
affine 1.3,0,0,1.3,520,452
fill '#264653'
stroke none
roundrectangle 0,0 128,80 10,10
path 'M 134,22 L 178,22 C 188,22 194,26 200,34 L 218,58 C 222,63 224,68 224,74 L 224,92 L 134,92 Z'
rectangle 0,70 224,92
fill '#F4EFE5'
path 'M 146,32 L 176,32 C 182,32 186,34 190,39 L 202,56 L 146,56 Z'
circle 46,96 46,118
circle 178,96 178,118
fill '#264653'
circle 46,96 46,110
circle 178,96 178,110
stroke '#264653'
stroke-width 6
stroke-linecap round
line -60,22 -18,22
line -80,46 -18,46
line -50,70 -18,70
pop graphic-context
push graphic-context
affine 0.34,0,0,0.34,34,470
$(parcel_box '#7D98A1' '#3B5D69' '#264653' '#F4EFE5' '#D9E0E2' '#F4EFE5')
pop graphic-context
push graphic-context
affine 0.26,0,0,0.26,44,446
$(parcel_box '#7D98A1' '#3B5D69' '#264653' '#F4EFE5' '#D9E0E2' '#F4EFE5')
pop graphic-context
" -channel A -evaluate multiply 0.16 +channel \) -composite \
    -filter Lanczos -resize 425x315 -strip -quality 90 -sampling-factor 2x2 \
    "JPEG:$out/background.jpg"

# --- Contact sheet ---------------------------------------------------------------------

if [ -n "$preview" ]; then
    cap() {  # picture caption → a 72×72 page button with its caption over the picture
        convert "$1" -resize 72x72 -font "$cjk_font" -pointsize 12 -gravity south \
            -fill 'rgba(0,0,0,0.35)' -annotate +0+5 "$2" -fill white -annotate +1+6 "$2" \
            "$work/cap-$3.png"
    }
    cap "$out/button-query.png" 查询窗口 q
    cap "$out/button-settings.png" 设置 s
    cap "$out/button-tutorial.png" 使用教程 t
    convert "$out/background.jpg" -resize 1233x750\! \
        "$work/cap-s.png" -geometry +445+31 -composite \
        "$work/cap-t.png" -geometry +573+31 -composite \
        "$work/cap-q.png" -geometry +807+33 -composite \
        "$work/window.png"
    convert -size 400x60 xc:'#E9EEF2' \
        "ICO:$out/tray-normal.ico" -geometry +10+14 -composite \
        "ICO:$out/tray-blink.ico" -geometry +50+14 -composite \
        \( -size 200x60 xc:'#202830' "ICO:$out/tray-normal.ico" -geometry +10+14 -composite \
           "ICO:$out/tray-blink.ico" -geometry +50+14 -composite \) -geometry +100+0 -composite \
        "$out/tarnelo-16.png" -geometry +240+22 -composite \
        "$out/tarnelo-32.png" -geometry +266+14 -composite \
        "$out/tarnelo-48.png" -geometry +308+6 -composite \
        "$work/tray-row.png"
    convert "GIF:$out/progress.gif" -coalesce -background '#E9EEF2' -splice 0x6 "$work/anim-%d.png"
    convert "$work/tray-row.png" "$work"/anim-?.png -background '#E9EEF2' -append \
        "$work/small.png"
    convert "$work/window.png" -crop 1233x120+0+0 +repage \
        \( "$work/small.png" -filter point -resize 300% \) -background '#E9EEF2' -append \
        "$preview"
fi

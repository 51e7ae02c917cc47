#!/bin/sh
# Draws the instructor program's resource pictures from scratch (ImageMagick 6).
# Usage: scripts/draw-resources.sh instructor/Resources   (needs ImageMagick and DejaVu fonts)
set -eu
OUT=${1:?output folder}
mkdir -p "$OUT"
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
S=8   # supersampling factor: draw at 8x, scale down for clean edges

# --- Help button, 24 x 26: a round button with a "?" and a soft shadow below.
# face <file> <top colour> <bottom colour> <outline> <glyph colour> <glyph dy> <shadow colour>
face() {
  W=$((24*S)); H=$((26*S)); CX=$((12*S)); CY=$((12*S)); R=$((11*S+S/2)); O=$((10*S+3*S/4))
  convert -size ${W}x${H} gradient:"$2"-"$3" \
    \( -size ${W}x${H} xc:black -fill white -draw "circle $CX,$CY $CX,$((CY-R))" \) \
    -alpha off -compose CopyOpacity -composite -compose Over -background "$7" -flatten \
    -fill none -stroke "$4" -strokewidth $((3*S/2)) -draw "circle $CX,$CY $CX,$((CY-O))" \
    -stroke none -fill "$5" -font $FONT -pointsize $((17*S)) -gravity center \
    -annotate +0+$((($6-1)*S)) '?' \
    -filter Box -resize 24x26! -alpha off -depth 8 -strip "PNG24:$1"
}
face "$T/normal.png"   '#a57ee0' '#5e2fa6' '#3f1a78' white     0 '#2c1450'
face "$T/pushed.png"   '#6d45ad' '#3a176f' '#2a0f55' '#e6dcf5' 1 '#2c1450'
face "$T/disabled.png" '#d2d2d2' '#9c9c9c' '#878787' '#f6f6f6' 0 '#6e6e6e'

# Masks: black = opaque, white = transparent, grey = partly; no alpha channel. The
# normal mask adds a soft shadow below the disc; the disabled one is the flat disc.
W=$((24*S)); H=$((26*S)); CX=$((12*S)); CY=$((12*S)); R=$((11*S))
convert -size ${W}x${H} xc:white -fill '#b4b4b4' -draw "ellipse $CX,$((CY+3*S/2)) $R,$R 0,360" \
  -fill black -draw "circle $CX,$CY $CX,$((CY-R))" \
  -filter Box -resize 24x26! -colorspace Gray -alpha off -depth 8 -strip "PNG8:$T/mask.png"
convert -size ${W}x${H} xc:white \
  -fill black -draw "circle $CX,$CY $CX,$((CY-R))" \
  -filter Box -resize 24x26! -colorspace Gray -alpha off -depth 8 -strip "PNG8:$T/dmask.png"

cp "$T/normal.png"   "$OUT/PurpleHelpButton.png"
cp "$T/pushed.png"   "$OUT/PurpleHelpButtonPushed.png"
cp "$T/disabled.png" "$OUT/PurpleHelpButtonDisabled.png"
cp "$T/mask.png"     "$OUT/PurpleHelpButtonMask.png"
cp "$T/dmask.png"    "$OUT/PurpleHelpButtonDisabledMask.png"

# --- delete.png, 24 x 24: a grey disc with a white "x" (transparent outside).
W=$((24*S)); C=$((12*S)); R=$((9*S)); A=$((4*S))
convert -size ${W}x${W} xc:none \
  -fill '#8a8a8a' -stroke '#6b6b6b' -strokewidth $S -draw "circle $C,$C $C,$((C-R))" \
  -stroke white -strokewidth $((5*S/2)) \
  -draw "stroke-linecap round line $((C-A)),$((C-A)) $((C+A)),$((C+A))" -draw "stroke-linecap round line $((C+A)),$((C-A)) $((C-A)),$((C+A))" \
  -filter Box -resize 24x24! -depth 8 -strip "PNG32:$OUT/delete.png"

# --- error.png, 48 x 46: a red warning triangle with a white "!".
W=$((48*S)); H=$((46*S))
convert -size ${W}x${H} xc:none \
  -fill '#d32f2f' -stroke '#9a1b1b' -strokewidth $((3*S)) \
  -draw "stroke-linejoin round polygon $((24*S)),$((4*S)) $((45*S)),$((42*S)) $((3*S)),$((42*S))" \
  -stroke none -fill white \
  -draw "roundrectangle $((22*S)),$((15*S)) $((26*S)),$((31*S)) $((2*S)),$((2*S))" \
  -draw "circle $((24*S)),$((36*S)) $((24*S)),$((36*S-5*S/2))" \
  -filter Box -resize 48x46! -depth 8 -strip "PNG32:$OUT/error.png"

# --- Vottle_48.png, 48 x 48: a teal rounded square with a white speech bubble holding a green tick.
W=$((48*S))
convert -size ${W}x${W} gradient:'#3fb7ba'-'#2b7f93' \
  \( -size ${W}x${W} xc:black -fill white -draw "roundrectangle $((1*S)),$((1*S)) $((47*S-1)),$((47*S-1)) $((10*S)),$((10*S))" \) \
  -alpha off -compose CopyOpacity -composite -compose Over \
  -fill white -draw "roundrectangle $((8*S)),$((9*S)) $((40*S)),$((33*S)) $((7*S)),$((7*S))" \
  -draw "polygon $((14*S)),$((31*S)) $((23*S)),$((31*S)) $((13*S)),$((41*S))" \
  -fill none -stroke '#4caf32' -strokewidth $((4*S)) \
  -draw "stroke-linecap round stroke-linejoin round polyline $((16*S)),$((21*S)) $((22*S)),$((27*S)) $((33*S)),$((15*S))" \
  -filter Box -resize 48x48! -depth 8 -strip "PNG32:$OUT/Vottle_48.png"

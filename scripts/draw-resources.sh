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

# --- The command bar's toolbar buttons. Medium "btn_*" (start 80 x 32, others 32 x 32, close
# and minimise 14 x 14) and small "btn24_*" (start 64 x 24, others 24 x 24, boxes 12 x 12).
# btn <file> <w> <h> <top colour> <bottom colour> <label> <label size>
btn() {
  BW=$(($2*S)); BH=$(($3*S))
  convert -size ${BW}x${BH} gradient:"$4"-"$5" \
    \( -size ${BW}x${BH} xc:black -fill white -draw "roundrectangle $S,$S $((BW-S)),$((BH-S)) $((5*S)),$((5*S))" \) \
    -alpha off -compose CopyOpacity -composite -compose Over \
    -fill white -font $FONT -pointsize $(($7*S)) -gravity center -annotate +0+0 "$6" \
    -filter Box -resize $2x$3! -depth 8 -strip "PNG32:$1"
}
# start <file> <w> <h> <label> <menu part highlighted: 0/1>: a green play triangle, the type's
# label and a small menu arrow in the right part (from x 66, small 50).
start() {
  BW=$(($2*S)); BH=$(($3*S)); SPLIT=$(( $2 > 70 ? 66 : 50 ))
  MENU=$( [ "$5" = 1 ] && echo '#1f6f1f' || echo '#2e8b2e' )
  convert -size ${BW}x${BH} gradient:'#5cc95c'-'#2e8b2e' \
    -fill "$MENU" -draw "rectangle $((SPLIT*S)),0 $BW,$BH" \
    \( -size ${BW}x${BH} xc:black -fill white -draw "roundrectangle $S,$S $((BW-S)),$((BH-S)) $((5*S)),$((5*S))" \) \
    -alpha off -compose CopyOpacity -composite -compose Over \
    -fill white -draw "polygon $((5*S)),$((BH/4)) $((5*S)),$((3*BH/4)) $((5*S+BH/2)),$((BH/2))" \
    -font $FONT -pointsize $(( $3 > 28 ? 11*S : 9*S )) -gravity west -annotate +$((7*S+BH/2))+0 "$4" \
    -draw "polygon $((SPLIT*S+3*S)),$((BH/2-2*S)) $((BW-4*S)),$((BH/2-2*S)) $(((SPLIT*S+BW)/2)),$((BH/2+3*S))" \
    -stroke '#1a5a1a' -strokewidth $S -draw "line $((SPLIT*S)),$((3*S)) $((SPLIT*S)),$((BH-3*S))" \
    -filter Box -resize $2x$3! -depth 8 -strip "PNG32:$1"
}
for size in 32 24; do
  if [ $size = 32 ]; then P=btn_; SW=80; BX=14; FS=11; else P=btn24_; SW=64; BX=12; FS=9; fi
  start "$OUT/${P}Start_MC.png"          $SW $size 'A-E' 0
  start "$OUT/${P}Start_MC_menu.png"     $SW $size 'A-E' 1
  start "$OUT/${P}Start_Num.png"         $SW $size '123' 0
  start "$OUT/${P}Start_Num_menu.png"    $SW $size '123' 1
  start "$OUT/${P}Start_Alpha.png"       $SW $size 'ABC' 0
  start "$OUT/${P}Start_Alpha_menu.png"  $SW $size 'ABC' 1
  start "$OUT/${P}Start.png"             $SW $size 'Go' 0
  btn "$OUT/${P}Stop.png"     $size $size '#e35050' '#a01818' '■' $((size/2))
  btn "$OUT/${P}Stop_off.png" $size $size '#c8c8c8' '#8c8c8c' '■' $((size/2))
  btn "$OUT/${P}Results.png"  $size $size '#6aa0e0' '#2d5fa8' '▮▮' $((size/3))
  btn "$OUT/${P}Settings.png" $size $size '#9a9a9a' '#5a5a5a' '≡' $((size/2))
  btn "$OUT/${P}Close.png"    $BX $BX '#e35050' '#a01818' '×' $((BX-2))
  btn "$OUT/${P}Min.png"      $BX $BX '#e0b040' '#a07010' '–' $((BX-2))
done
for size in 24 32 48; do
  btn "$OUT/redButton_$size.png" $size $size '#e35050' '#a01818' '■' $((size/2))
done

# --- The start window: its backdrop (681 x 457) and its four picture buttons.
# button <file> <width> <height> <top colour> <bottom colour> <outline> <caption> <point size>
# draws at 8x into $T/big.png; the caller adds its glyph and scales down.
button() {
  W=$(($2*S)); H=$(($3*S)); R=$((12*S))
  convert -size ${W}x${H} gradient:"$4"-"$5" \
    \( -size ${W}x${H} xc:black -fill white -draw "roundrectangle 0,0 $((W-1)),$((H-1)) $R,$R" \) \
    -alpha off -compose CopyOpacity -composite -compose Over \
    -fill none -stroke "$6" -strokewidth $((2*S)) -draw "roundrectangle $S,$S $((W-S-1)),$((H-S-1)) $R,$R" \
    -stroke none -fill white -font $FONT -pointsize $(($8*S)) -gravity south -annotate +0+$((14*S)) "$7" \
    "$T/big.png"
}
small() { convert "$T/big.png" -filter Box -resize $2x$3! -depth 8 -strip "PNG32:$1"; }

button x 313 129 '#5cc46a' '#2e8b3e' '#1f6b2c' 'Start Session' 18
convert "$T/big.png" -fill white -draw "polygon $((140*S)),$((22*S)) $((140*S)),$((72*S)) $((180*S)),$((47*S))" "$T/big.png"
small "$OUT/button_start_up.png" 313 129

button x 127 129 '#4fa8e0' '#1f6aa5' '#154e7c' 'Resume' 16
convert "$T/big.png" -fill none -stroke white -strokewidth $((6*S)) \
  -draw "arc $((38*S)),$((22*S)) $((90*S)),$((74*S)) 200 500" -stroke none -fill white \
  -draw "polygon $((28*S)),$((40*S)) $((50*S)),$((40*S)) $((39*S)),$((56*S))" "$T/big.png"
small "$OUT/button_resume_up.png" 127 129

button x 126 129 '#f5a54a' '#d7741a' '#a95a12' 'Loan Daviders' 13
convert "$T/big.png" -fill white -draw "roundrectangle $((48*S)),$((18*S)) $((78*S)),$((78*S)) $((6*S)),$((6*S))" \
  -fill '#c96d12' -draw "circle $((63*S)),$((34*S)) $((63*S)),$((29*S))" \
  -draw "rectangle $((55*S)),$((50*S)) $((71*S)),$((54*S))" -draw "rectangle $((55*S)),$((60*S)) $((71*S)),$((64*S))" \
  "$T/big.png"
small "$OUT/button_loan_up.png" 126 129

W=$((259*S)); H=$((49*S)); R=$((10*S))
convert -size ${W}x${H} gradient:'#8f7bd0'-'#5b44a8' \
  \( -size ${W}x${H} xc:black -fill white -draw "roundrectangle 0,0 $((W-1)),$((H-1)) $R,$R" \) \
  -alpha off -compose CopyOpacity -composite -compose Over \
  -fill none -stroke '#3f2d80' -strokewidth $((2*S)) -draw "roundrectangle $S,$S $((W-S-1)),$((H-S-1)) $R,$R" \
  -stroke none -fill white -font $FONT -pointsize $((17*S)) -gravity center -annotate +0+0 'My Settings' \
  -filter Box -resize 259x49! -depth 8 -strip "PNG32:$OUT/button_set_up.png"

# Backdrop: a soft light panel under a blue band with the program's name.
convert -size 681x457 gradient:'#f7f9fb'-'#e3e9ef' \
  -fill '#1f6aa5' -draw "rectangle 0,0 680,46" \
  -fill '#5cc46a' -draw "rectangle 0,46 680,50" \
  -fill white -font $FONT -pointsize 24 -gravity northwest -annotate +22+8 'Vottle' \
  -fill '#c9d3dc' -draw "rectangle 40,148 650,150" \
  -depth 8 -strip "PNG24:$OUT/background_image_full.png"

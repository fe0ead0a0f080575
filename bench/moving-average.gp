# Draws the points of bench/moving-average.awk as the peer of `--export OUT.png --average 30`: the
# figures as a red line and their moving average as a blue one, 1280x800.
# usage: gnuplot -e "in='points.txt'; out='OUT.png'; term='png'" bench/moving-average.gp
set terminal @term size 1280,800
set output out
set datafile missing "NaN"
plot in using 1:2 with lines lc rgb "red" title "figures", \
     in using 1:3 with lines lc rgb "#005ac8" title "30-day average"

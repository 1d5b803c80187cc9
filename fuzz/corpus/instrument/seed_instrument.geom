! KJ7-like test instrument
INFO   A test four-circle with a curved detector
NAME   KJ7test
GEOM   2  4C-Diff High-Chi, Eulerian cradle
BLFR   z-up
DIST_UNITS mm
ANGL_UNITS deg
DET_TYPE   Cyl_horiz ipsd 3
dist_det   760.0
WAVE_LIMITS 0.8, 3.2
DIM_XY 1600.0 400.0 4 2
GAPS_DET 1.56 2.5

# orientation
UBMAT
 0.1 0.0 0.0
 0.0 0.1
 0.0
 0.0 0.0 0.1 extra words ignored
SETTING 0 1 0 1 0 0 0 0 -1
NUM_ANG 2
ANG_LIMITS
 Gamma 2.0 130.0 0.5
 Omega -180 180 0.0
NUM_DISP 1
DISP_LIMITS
 X -10 10 0.25
DET_OFF 1.0 2.0 3.0
DET_ALPHAS
 1.0 1.1 1.2 1.3 9.9
 2.0 2.1
 2.2 2.3

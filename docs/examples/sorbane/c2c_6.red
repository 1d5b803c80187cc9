Reduction of the c2c example, layout 6
INPFIL c2c.pd5
OUTFIL c2c_6
CELL 9.7 8.8 5.3 90 105.3 90
WAVE 0.8
SPGR C 1 2/c 1
HKL_T 6

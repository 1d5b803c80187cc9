#!/usr/bin/python3
"""Reads the StructuredGrid files written by the export tests with VTK's own XML reader
(Debian's python3-vtk9) and lists what it finds, for the tests to compare against.

Run after the export tests have written their files (test_export, files in the test temp folder):
    /usr/bin/python3 scripts/oracles/check_vtk_export.py <temp folder>/quellix_export_tests small strided \
        > tests/data/export/vtk_reader_check.txt
Each file gives a line "file NAME DIMS nx ny nz POINTS n", then "p x y z value" per point in
VTK's point order.
"""
import sys

import vtk
from vtk.util.numpy_support import vtk_to_numpy


def main():
    folder = sys.argv[1]
    print("# Read by VTK %s XML StructuredGrid reader (scripts/oracles/check_vtk_export.py)." % vtk.vtkVersion.GetVTKVersion())
    for name in sys.argv[2:]:
        reader = vtk.vtkXMLStructuredGridReader()
        reader.SetFileName("%s/%s.vts" % (folder, name))
        reader.Update()
        grid = reader.GetOutput()
        dims = grid.GetDimensions()
        points = vtk_to_numpy(grid.GetPoints().GetData())
        values = vtk_to_numpy(grid.GetPointData().GetArray("density"))
        print("file %s DIMS %d %d %d POINTS %d" % (name, dims[0], dims[1], dims[2], grid.GetNumberOfPoints()))
        for p, v in zip(points, values):
            print("p %.9g %.9g %.9g %.9g" % (p[0], p[1], p[2], v))


main()

// The one unit of a precompiled-header host library (cmake/Tessaly.cmake).

// The one unit of a test program of its own: the tests are in its test-code archive (cmake/Tessaly.cmake).

namespace fmx {}

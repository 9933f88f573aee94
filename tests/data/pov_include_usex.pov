// Uses the predefined vector x, which every included text defines afresh.
sphere { <0,0,0>, 1 translate x }

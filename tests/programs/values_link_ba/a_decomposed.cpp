// The same program linked in the other order.
#include "../values_link_ab/b_decomposed.cpp"

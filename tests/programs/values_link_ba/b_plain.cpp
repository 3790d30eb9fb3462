// The same program linked in the other order.
#include "../values_link_ab/a_plain.cpp"

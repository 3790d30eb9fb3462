// One interface, two implementations, one set of tests: typed cases over a named list of the
// implementations, each with a fixture made for its type.
#include <orvel/test.hpp>

#include <memory>
#include <tuple>

// The interface under test: a shape that can be scaled.
class shape {
public:
    virtual ~shape() = default;
    virtual double area() const = 0;
    virtual void scale(double factor) = 0;
};

class square : public shape {
public:
    explicit square(double side) : side_(side) {}
    double area() const override { return side_ * side_; }
    void scale(double factor) override { side_ *= factor; }

private:
    double side_;
};

class rectangle : public shape {
public:
    rectangle(double width, double height) : width_(width), height_(height) {}
    double area() const override { return width_ * height_; }
    void scale(double factor) override {
        width_ *= factor;
        height_ *= factor;
    }

private:
    double width_;
    double height_;
};

// How each implementation is made with an area of 4.
template <typename Shape>
std::unique_ptr<shape> make_unit_of_four();
template <>
std::unique_ptr<shape> make_unit_of_four<square>() {
    return std::make_unique<square>(2.0);
}
template <>
std::unique_ptr<shape> make_unit_of_four<rectangle>() {
    return std::make_unique<rectangle>(1.0, 4.0);
}

// The fixture depends on the type: the shape under test, made as its type is made.
template <typename Shape>
struct four_square_units {
    std::unique_ptr<shape> subject = make_unit_of_four<Shape>();
};

using shapes = std::tuple<square, rectangle>;

ORVEL_TEST_CASE_TEMPLATE_FIXTURE(starts_with_area_four, S, shapes, four_square_units) {
    ORVEL_CHECK_CLOSE(this->subject->area(), 4.0, 1e-9);
}

ORVEL_TEST_CASE_TEMPLATE_FIXTURE(scaling_by_two_quadruples_the_area, S, shapes, four_square_units,
                                 orvel::unit_test::label("scaling")) {
    this->subject->scale(2.0);
    ORVEL_CHECK_CLOSE(this->subject->area(), 16.0, 1e-9);
}

ORVEL_TEST_CASE_TEMPLATE_FIXTURE(scaling_by_one_keeps_the_area, S, shapes, four_square_units,
                                 orvel::unit_test::label("scaling")) {
    this->subject->scale(1.0);
    ORVEL_CHECK_CLOSE(this->subject->area(), 4.0, 1e-9);
}

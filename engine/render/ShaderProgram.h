// A linked GLSL program built from vertex and fragment sources that keep to the GLSL 330 / GLSL ES
// 300 common subset; the version line is chosen for the current context.
#pragma once

#include <string>

#include <epoxy/gl.h>

namespace ff {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Needs a current context. One error line naming the program and the compiler's first complaint
    // when it does not build.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void Release();

    GLuint Id() const { return _program; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(_program, name); }

private:
    GLuint _program = 0;
};

}  // namespace ff
